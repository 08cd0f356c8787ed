/*
 * Decides what each channel plays and reduces the song to at most one bass, one harmony and one
 * melody channel. AnalyseChannelRoles drives the rest: notes are collected into the analyser, each
 * channel's statistics give it a role, channels of equal role are merged, mixed roles are split by
 * pitch, and the halves are merged with what already has their role. The steps share the
 * analyser's `notes` and `roles` arrays and change them in place, so their order matters. After
 * the first merge a channel index no longer stands for the song's original channel.
 */
#include "songmodel/ChannelRoles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "songmodel/ChordDetection.h"
#include "songmodel/ChordSlices.h"
#include "songmodel/NoteCollection.h"
#include "songmodel/SongTime.h"

namespace {

using NoteMap = std::multimap<int32_t, ChannelNote>;

void ClearChannel(ChordAnalyser& analyser, int channel)
{
    analyser.notes[size_t(channel)].clear();
    analyser.roles[size_t(channel)] = kRoleNone;
}

// The first channel from `from` on that is free to receive notes.
int FreeChannel(const ChordAnalyser& analyser, int from)
{
    // Free goes by the role alone: a channel judged to have no role may still hold notes, and
    // GiveNotes overwrites them.
    return FindChannelWithRole(analyser, kRoleNone, from);
}

void GiveNotes(ChordAnalyser& analyser, int channel, NoteMap notes, int role)
{
    // With no notes the channel keeps its old role, so an empty result never takes up a free
    // channel. With channel -1 the notes are dropped.
    if (channel < 0 || notes.empty()) return;
    analyser.notes[size_t(channel)] = std::move(notes);
    analyser.roles[size_t(channel)] = role;
}

bool IsLineLike(const ChannelNoteStatistics& s)
{
    // The last case takes a channel with hardly any chords whose two-note onsets are nearly all
    // octaves or unisons: twoNote 20 and doubled 19.5 differ by 0.5, so it counts as a line.
    return s.doubled > 50 || s.singles > 90 || s.repeatedSingles > 25 ||
           (s.threeOrMore < 5 && std::abs(s.twoNote - s.doubled) < 1);
}

}  // namespace

bool IsExcludedProgram(int program)
{
    // Numbers are zero-based. The markers -1 (no program seen) and -2 (several) match nothing
    // here, so such channels stay in the analysis.
    return program == 47 || program == 55 || (program >= 96 && program <= 103) || (program >= 112 && program <= 127);
}

int FindChannelWithRole(const ChordAnalyser& analyser, int role, int from)
{
    for (int c = std::max(0, from); c < kDetectionChannels; ++c) {
        if (analyser.roles[size_t(c)] == role) return c;
    }
    return -1;
}

std::pair<int, int> MainOctavePair(const std::array<float, 11>& shares)
{
    // On equal shares the lowest octave wins. The bounds on m keep both neighbours inside the
    // array, and all-zero shares give m = 0 and so the (10, 0) fallback.
    const int m = int(std::max_element(shares.begin(), shares.end()) - shares.begin());
    if (m < 1 || m > 8) return {10, 0};
    // The larger neighbour completes the pair, and a tie goes upwards: with the peak in octave 4,
    // shares of 0.2 in octave 3 and 0.1 in octave 5 give (3, 4), equal ones (4, 5).
    if (shares[size_t(m - 1)] > shares[size_t(m + 1)]) return {m - 1, m};
    return {m, m + 1};
}

double PitchStandardDeviation(const std::vector<uint8_t>& pitches)
{
    if (pitches.empty()) return 0;
    double sum = 0;
    for (uint8_t p : pitches) sum += p;
    const double mean = sum / double(pitches.size());
    double squares = 0;
    for (uint8_t p : pitches) squares += (p - mean) * (p - mean);
    return std::sqrt(squares / double(pitches.size()));
}

// Walks the notes one onset at a time, an onset being the notes that share a start tick.
// `octaveShare` is a single array for the whole analyser, so it describes this channel only until
// the next call.
ChannelNoteStatistics ChannelStatistics(ChordAnalyser& analyser, int channel)
{
    ChannelNoteStatistics s;
    const NoteMap& notes = analyser.notes[size_t(channel)];
    std::vector<int>& bars = analyser.onsetBars[size_t(channel)];
    bars.clear();
    analyser.octaveShare.fill(0.0f);
    // Leaves before the divisions by the onset and note counts below, which would otherwise divide
    // by zero.
    if (notes.empty()) return s;

    int singles = 0, repeated = 0, two = 0, doubled = 0, three = 0;
    int previousSingle = -1;
    long sum = 0;
    s.lowest = 127;
    s.highest = 0;
    for (auto it = notes.begin(); it != notes.end();) {
        const auto end = notes.upper_bound(it->first);
        const int count = int(std::distance(it, end));
        ++s.onsets;
        const int bar = BarOfTick(it->first, nullptr, nullptr);
        // Ticks ascend in the map, so comparing with the last bar is enough to list each bar once.
        if (bars.empty() || bars.back() != bar) bars.push_back(bar);
        if (count == 1) {
            ++singles;
            if (it->second.pitch == previousSingle) ++repeated;
            previousSingle = it->second.pitch;
        } else {
            // A chord breaks the chain: the same single note before and after it is no repeat.
            previousSingle = -1;
            if (count == 2) {
                ++two;
                int previousClass = 0;  // a C as the first note counts as doubled
                bool twice = false;
                for (auto n = it; n != end; ++n) {
                    const int pc = PitchClass(n->second.pitch);
                    if (pc == previousClass) twice = true;
                    previousClass = pc;
                }
                if (twice) ++doubled;
            } else {
                ++three;
            }
        }
        for (auto n = it; n != end; ++n) {
            const int pitch = n->second.pitch;
            ++s.notes;
            sum += pitch;
            s.lowest = std::min(s.lowest, pitch);
            s.highest = std::max(s.highest, pitch);
            // Pitch 127 falls in slot 10, the last of the 11.
            analyser.octaveShare[size_t(pitch / 12)] += 1.0f;
        }
        it = end;
    }
    for (float& share : analyser.octaveShare) share /= float(s.notes);

    const double onsets = s.onsets;
    s.doubled = doubled / onsets * 100.0;
    s.singles = singles / onsets * 100.0;
    s.threeOrMore = three / onsets * 100.0;
    s.twoNote = two / onsets * 100.0;
    s.repeatedSingles = double(repeated) / double(s.notes) * 100.0;
    s.meanPitch = int(sum / s.notes);
    // Read from the channel's pitch list, not from `notes`, so both must still describe the same
    // channel when this runs.
    s.deviation = PitchStandardDeviation(analyser.pitchLists[size_t(channel)]);
    s.octaves = MainOctavePair(analyser.octaveShare);
    return s;
}

// The rules are tried in order and the first that fits decides, so moving one changes the result
// for channels that fit several. A channel on a single pitch gets no role.
int ChannelRoleOf(const ChannelNoteStatistics& s, int program, const std::bitset<128>& distinctPitches,
                  double onsetBarShare)
{
    const int range = s.highest - s.lowest;
    const int p = s.octaves.first;
    if (range == 0) return kRoleNone;
    // Must precede the line test, which would take a channel with more than 50 % doubled onsets
    // for a bass or melody line. Here it gets a role only when it reaches down to 47 and its
    // pitches spread widely.
    if (s.doubled > 25 && s.meanPitch >= 49) {
        return s.deviation >= 10 && s.lowest <= 47 ? kRoleBassAndMelody : kRoleNone;
    }
    if (range >= 36 && s.threeOrMore > 25) {
        if (s.meanPitch >= 85) return kRoleNone;
        // The fallback pair has p = 10, so it counts as high here.
        return s.lowest >= 60 || p > 4 ? kRoleHarmonyAndMelody : kRoleBassAndHarmony;
    }
    if (IsLineLike(s)) {
        // Bass instruments play their lines an octave higher than other bass lines.
        const int limit = program >= 32 && program <= 39 ? 60 : 48;
        size_t low = 0;
        for (int pitch = 0; pitch <= limit; ++pitch) low += distinctPitches[size_t(pitch)];
        // Counts distinct pitches, not notes, so a low note struck often weighs no more than one
        // struck once. With a mean of 58, program 33 (limit 60) is bass at once; program 0 (limit
        // 48) is bass only if more than three quarters of its distinct pitches are 48 or lower.
        const bool mostlyLow = double(low) > 0.75 * double(distinctPitches.count());
        return s.meanPitch < limit || mostlyLow ? kRoleBass : kRoleMelody;
    }
    if (s.threeOrMore >= 90 || (s.repeatedSingles < 10 && s.threeOrMore >= 50 && range >= 21)) return kRoleHarmony;
    if (s.twoNote + s.threeOrMore >= 25) return s.octaves == std::pair{3, 4} ? kRoleBassAndHarmony : kRoleHarmonyAndMelody;
    // What gets here has under 25 % of onsets with two or more notes, so over 75 % single ones,
    // yet not the over 90 % of a line. A wide range from a low note, sounding in at least half the
    // bars, is read as accompaniment.
    if (s.octaves == std::pair{4, 5} && onsetBarShare >= 0.5 && s.lowest < 36 && range > 35) return kRoleBassAndHarmony;
    return kRoleNone;
}

// Needs the roles already set, because bass channels keep their bent bars. It must also run before
// any merge, since `bendBars` is indexed by the original channel. A note goes by the bar it starts
// in, and a channel may end up empty with its role still set.
void DropPitchBentBars(ChordAnalyser& analyser)
{
    for (int c = 0; c < kDetectionChannels; ++c) {
        const int role = analyser.roles[size_t(c)];
        const std::vector<int>& bent = analyser.bendBars[size_t(c)];
        if (role == kRoleNone || role == kRoleBass || bent.empty()) continue;
        // Bars are appended in walk order, which a track of several channels
        // can leave unsorted.
        std::vector<int> bars = bent;
        std::sort(bars.begin(), bars.end());
        NoteMap& notes = analyser.notes[size_t(c)];
        for (auto it = notes.begin(); it != notes.end();) {
            const int bar = BarOfTick(it->first, nullptr, nullptr);
            it = std::binary_search(bars.begin(), bars.end(), bar) ? notes.erase(it) : std::next(it);
        }
    }
}

// Gathers the notes of the channels with the role into one map, thins them, and stores the result
// in the first free channel, which need not be one of the sources. If the sources held no notes,
// no channel has the role afterwards.
void MergeChannelsWithRole(ChordAnalyser& analyser, int role, int split)
{
    NoteMap merged;
    bool any = false;
    for (int c = 0; c < kDetectionChannels; ++c) {
        if (analyser.roles[size_t(c)] != role) continue;
        any = true;
        // Equal starts keep channel order, then stored order.
        for (const auto& [start, note] : analyser.notes[size_t(c)]) merged.emplace_hint(merged.end(), start, note);
        // Freed once copied, so there is sure to be a free channel for the merged notes.
        ClearChannel(analyser, c);
    }
    if (!any) return;

    // Of the notes at one tick, a later one repeating an earlier one's pitch
    // class goes (for a split role, only on the same side of the split).
    for (auto it = merged.begin(); it != merged.end();) {
        const auto end = merged.upper_bound(it->first);
        for (auto later = std::next(it); later != end;) {
            bool repeat = false;
            for (auto earlier = it; earlier != later && !repeat; ++earlier) {
                // Pitches 36, 48 and 52 at one tick, in that order, become 36 and 52 without a
                // split. With a split at 48 all three stay, as 36 lies below it and 48 does not.
                // This keeps a bass note and its octave in the harmony until they are separated.
                const bool sameClass = PitchClass(earlier->second.pitch) == PitchClass(later->second.pitch);
                const bool sameSide = split < 0 || ((earlier->second.pitch < split) == (later->second.pitch < split));
                repeat = sameClass && sameSide;
            }
            later = repeat ? merged.erase(later) : std::next(later);
        }
        it = end;
    }
    GiveNotes(analyser, FreeChannel(analyser, 0), std::move(merged), role);
}

// Copies the notes below the split to one free channel and the rest to another; a note on the
// split pitch goes high. The source is left as it is for the caller to clear, and `channel` must
// be a valid index.
void SplitChannelAtPitch(ChordAnalyser& analyser, int channel, int split, int lowRole, int highRole)
{
    NoteMap low, high;
    for (const auto& [start, note] : analyser.notes[size_t(channel)]) {
        (note.pitch < split ? low : high).emplace_hint((note.pitch < split ? low : high).end(), start, note);
    }
    const int lowChannel = FreeChannel(analyser, 0);
    // The low channel has no role yet at this point, so the search must start after it or both
    // halves would get the same channel.
    const int highChannel = lowChannel < 0 ? -1 : FreeChannel(analyser, lowChannel + 1);
    GiveNotes(analyser, lowChannel, std::move(low), lowRole);
    GiveNotes(analyser, highChannel, std::move(high), highRole);
}

void ThinBassLine(ChordAnalyser& analyser, int channel)
{
    if (channel < 0) return;
    NoteMap& notes = analyser.notes[size_t(channel)];
    for (auto it = notes.begin(); it != notes.end();) {
        const auto end = notes.upper_bound(it->first);
        // Keeps the note stored first at each tick, which is not necessarily the lowest.
        it = notes.erase(std::next(it), end);
    }
    // A bass note repeated within its bar adds nothing, unless it marks the
    // bar's start.
    auto previous = notes.end();
    for (auto it = notes.begin(); it != notes.end();) {
        if (previous != notes.end()) {
            const int32_t start = it->first;
            const bool samePitchClass = PitchClass(it->second.pitch) == PitchClass(previous->second.pitch);
            const bool sameBar = BarOfTick(start, nullptr, nullptr) == BarOfTick(previous->first, nullptr, nullptr);
            if (samePitchClass && sameBar && BarStartTick(start) != start) {
                it = notes.erase(it);
                continue;
            }
        }
        // Moves on only past notes that are kept, so a run of repeats is measured against its
        // first note. Within a bar, C C G C becomes C G C: the last C follows a G and stays.
        previous = it++;
    }
}

int AnalyseChannelRoles(ChordAnalyser& analyser)
{
    analyser.Clear();
    for (int t = 0; t < kSyncTrack; ++t) CollectTrackNotes(analyser, t);

    for (int c = 0; c < kDetectionChannels; ++c) {
        // Without notes the channel is skipped below and keeps the empty role that Clear gave it.
        if (IsExcludedProgram(analyser.programs[size_t(c)])) analyser.notes[size_t(c)].clear();
    }

    const int bars = BarsFromFirstNote();
    for (int c = 0; c < kDetectionChannels; ++c) {
        if (analyser.notes[size_t(c)].empty()) continue;
        const ChannelNoteStatistics s = ChannelStatistics(analyser, c);
        const double onsetBarShare = bars > 0 ? double(analyser.onsetBars[size_t(c)].size()) / double(bars) : 0.0;
        analyser.roles[size_t(c)] =
            ChannelRoleOf(s, analyser.programs[size_t(c)], analyser.pitchSets[size_t(c)], onsetBarShare);
    }

    DropPitchBentBars(analyser);
    // Merged with its split pitch, unlike the roles below, so that thinning does not let a bass
    // note remove the harmony note an octave above it.
    MergeChannelsWithRole(analyser, kRoleBassAndHarmony, kBassSplitPitch);
    for (int role : {kRoleBassAndMelody, kRoleMelody, kRoleBass, kRoleHarmony, kRoleHarmonyAndMelody}) {
        MergeChannelsWithRole(analyser, role, -1);
    }

    struct Split {
        int role, pitch, low, high;
    };
    for (const Split& split : {Split{kRoleHarmonyAndMelody, kMelodySplitPitch, kRoleHarmony, kRoleMelody},
                               Split{kRoleBassAndHarmony, kBassSplitPitch, kRoleBass, kRoleHarmony},
                               Split{kRoleBassAndMelody, kBassSplitPitch, kRoleBass, kRoleMelody}}) {
        const int channel = FindChannelWithRole(analyser, split.role, 0);
        if (channel < 0) continue;
        // The channel keeps its role while split, so its halves go elsewhere.
        SplitChannelAtPitch(analyser, channel, split.pitch, split.low, split.high);
        ClearChannel(analyser, channel);
        // Each half joins the channel that already has its role, if there is one, which keeps the
        // lookups after the loop down to one channel per role.
        MergeChannelsWithRole(analyser, split.low, -1);
        MergeChannelsWithRole(analyser, split.high, -1);
    }

    ThinBassLine(analyser, FindChannelWithRole(analyser, kRoleBass, 0));
    BuildChordSlices(analyser, FindChannelWithRole(analyser, kRoleHarmony, 0));
    return FindChannelWithRole(analyser, kRoleMelody, 0);
}
