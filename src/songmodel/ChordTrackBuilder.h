#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "songmodel/ChordAnalyser.h"
#include "songmodel/ChordGenerator.h"
#include "songmodel/KaraokeModel.h"

class CKaraokeChordEvent;

// Turning the analyser's bass line and harmony slices into chord events:
// a grid of chord points at the chosen resolution, thinned, keyed and named.

// Appends the chords to `chords` (the karaoke model's chord list).
void BuildChordTrack(ChordGenerator& generator, const ChordAnalyser& analyser, KaraokeChordList& chords);

// Lowers the working resolution from the user's when the song calls for
// fewer chords, and sets the repeating-bass pattern and the bar bitmap.
void ChooseChordResolution(ChordGenerator& generator, const ChordAnalyser& analyser);

// The bass note (by start) and the slice that give the chord point at the tick.
std::multimap<int32_t, ChannelNote>::const_iterator NearestBassNote(const std::multimap<int32_t, ChannelNote>& bass,
                                                                    int32_t tick);
std::multimap<int32_t, ChordSlice>::const_iterator NearestChordSlice(const ChordGenerator& generator,
                                                                     const std::multimap<int32_t, ChordSlice>& slices,
                                                                     int32_t tick);

void CollapseSimpleBars(ChordGenerator& generator);
void MergeNestedEntriesInBar(ChordGenerator& generator);

// One bar's chords and the grid entries that named them, pairwise.
struct BarChord {
    ChordGridEntry entry;
    std::shared_ptr<CKaraokeChordEvent> chord;
};
void RefineBarChords(const ChordGenerator& generator, std::vector<BarChord>& bar);
void RefineBarChordsOverBassPattern(const ChordGenerator& generator, std::vector<BarChord>& bar);

void DropCommonSlashBasses(const ChordGenerator& generator, KaraokeChordList& chords);
void RemoveRepeatedChords(KaraokeChordList& chords);

// BPM of the song, weighted by duration over its first 90 %; the song tempo
// without a tempo map.
int AverageSongTempo();
// The time-signature numerator weighted by duration; 4 for an empty song.
int AverageBeatsPerBar();
