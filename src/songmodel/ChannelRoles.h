#pragma once

#include <array>
#include <utility>

#include "songmodel/ChordAnalyser.h"

// What each channel of the song plays, decided from note statistics, and the
// splits and merges that leave at most one harmony, bass and melody channel.

// Note statistics of one channel's onsets. Percentages are of the onsets
// (repeatedSingles: of the notes), in double precision.
struct ChannelNoteStatistics {
    int onsets = 0;
    int notes = 0;
    double doubled = 0;          // two-note onsets of one pitch class twice
    double singles = 0;
    double threeOrMore = 0;
    double twoNote = 0;
    double repeatedSingles = 0;  // single notes repeating the single note before
    int meanPitch = 0;           // integer mean
    int lowest = 0;
    int highest = 0;
    double deviation = 0;        // population standard deviation of the pitches
    std::pair<int, int> octaves{10, 0};
};

// Collects the song's notes and leaves the harmony slices, the bass channel
// (role 2) and the roles in the analyser; the melody channel or -1.
int AnalyseChannelRoles(ChordAnalyser& analyser);

// The first channel >= from with the role, or -1.
int FindChannelWithRole(const ChordAnalyser& analyser, int role, int from);

// Statistics of the channel's notes; also fills the analyser's octave shares
// and the channel's onset bars.
ChannelNoteStatistics ChannelStatistics(ChordAnalyser& analyser, int channel);
// The role the statistics give a channel of the program.
// onsetBarShare: the share of the bars from the first note on (0-1) in which
// the channel has onsets, 0 when that count is 0.
int ChannelRoleOf(const ChannelNoteStatistics& s, int program, const std::bitset<128>& distinctPitches,
                  double onsetBarShare);

// The octave pair (p, p + 1) around the octave with the largest share; (10, 0)
// when that octave is below 1 or above 8.
std::pair<int, int> MainOctavePair(const std::array<float, 11>& shares);
// Population standard deviation.
double PitchStandardDeviation(const std::vector<uint8_t>& pitches);

// True for programs whose notes say nothing of the harmony (timpani, orchestra
// hit, effects, percussive and sound effects).
bool IsExcludedProgram(int program);

void DropPitchBentBars(ChordAnalyser& analyser);
// split < 0: no split pitch.
void MergeChannelsWithRole(ChordAnalyser& analyser, int role, int split);
void SplitChannelAtPitch(ChordAnalyser& analyser, int channel, int split, int lowRole, int highRole);
void ThinBassLine(ChordAnalyser& analyser, int channel);
