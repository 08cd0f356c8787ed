/*
 * Chooses how finely the chord grid divides a bar, from the bass line, the rate of harmony
 * changes, the tempo and the metre. ChooseChordResolution needs an analyser whose roles, notes and
 * slices are already filled in. It first looks for a repeating bass pattern, then counts chord
 * changes per bar, and compares the means with thresholds scaled to the bar length. The results go
 * into the ChordGenerator, whose working resolution is set only when the user's is finer than the
 * one found.
 */
#include "songmodel/ChordResolution.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/PlayerState.h"
#include "songmodel/ChannelRoles.h"
#include "songmodel/ChordDetection.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventChain.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

namespace {

using BassMap = std::multimap<int32_t, ChannelNote>;

// The duration-weighted sum of a conductor list's value over [from, to): each
// cell's value holds from its tick on, the first cell's also before it.
template <typename Value>
double WeightedOverList(EventCell* first, int32_t from, int32_t to, Value&& valueOf, double& weight)
{
    // A weight of 0 tells the caller that there is no average, so it must be checked before
    // dividing.
    weight = 0;
    if (!first || !IsEventStart(first) || to <= from) return 0;
    double sum = 0;
    int32_t at = from;
    double value = valueOf(first);
    for (EventCell* cell = first; IsEventStart(cell);) {
        if (cell->tick >= to) break;
        if (cell->tick > at) {
            // With 120 from tick 0 and 90 from tick 60, the range 0 to 100 sums to 7200 + 3600 =
            // 10800, a mean of 108.
            sum += value * double(cell->tick - at);
            at = cell->tick;
        }
        value = valueOf(cell);
        EventCell* next = NextEvent(cell);
        // A chain that no longer advances would otherwise loop forever.
        if (next == cell) break;
        cell = next;
    }
    sum += value * double(to - at);
    weight = double(to - from);
    return sum;
}


// The map must not be empty, because the means divide by the number of bars with bass notes. Its
// tick order keeps the notes of a bar together.
void AddBassPatterns(ChordGenerator& generator, const BassMap& bass, double& meanPatternSize, double& meanNotes,
                     int& bassBars)
{
    int repeats = 0, notes = 0, patternSizes = 0;
    bassBars = 0;
    PitchClassSet previous;
    for (auto it = bass.begin(); it != bass.end();) {
        const int bar = BarNumber(it->first);
        const int firstPitch = it->second.pitch;
        PitchClassSet pattern;
        for (; it != bass.end() && BarNumber(it->first) == bar; ++it) {
            // Intervals count from the bar's first note, so C-G in one bar and D-A in the next are
            // the same pattern.
            pattern.insert(it->second.pitch - firstPitch);
            ++notes;
        }
        if (pattern.size() > 1 && pattern == previous) {
            ++repeats;
            for (int pc : pattern) generator.bassPattern.insert(pc);
        }
        patternSizes += pattern.size();
        previous = pattern;
        ++bassBars;
    }
    const int members = generator.bassPattern.size();
    // More than 35 percent of the bass bars must repeat the one before: 4 of 10 pass, 3 of 10 do
    // not.
    generator.repeatingBass = members >= 1 && members <= 4 && double(repeats) / double(bassBars) > 0.35 ? 1 : 0;
    meanPatternSize = double(patternSizes) / double(bassBars);
    meanNotes = double(notes) / double(bassBars);
}


}  // namespace

int AverageSongTempo()
{
    const PlayerState* state = GetPlayerState();
    const int32_t end = DetectionSongEndTick();
    if (state && state->tempoMapOn && gConductorLists && end < kMaxSongTick) {
        double weight = 0;
        // Tempo changes in the last tenth of the song do not enter the average.
        const double sum = WeightedOverList(
            gConductorLists[0].tempo.first, kSongStartTick, int32_t(0.9 * double(end)),
            [](const EventCell* cell) { return double(UnpackTempo(cell) / 100); }, weight);
        if (weight > 0) return int(std::lround(sum / weight));
    }
    return gSongTempo / 100;
}

// Weighs only the numerators by duration: half a song in 4/4 and half in 3/4 averages 3.5, which
// rounds to 4.
int AverageBeatsPerBar()
{
    const PlayerState* state = GetPlayerState();
    const int32_t end = DetectionSongEndTick();
    if (!state || !state->signatureList || end >= kMaxSongTick) return 4;
    double weight = 0;
    const double sum = WeightedOverList(
        state->signatureList->first, kSongStartTick, end,
        [](const EventCell* cell) { return double(NumeratorOfCell(cell)); }, weight);
    return sum > 0 ? int(std::lround(sum / weight)) : 4;
}


void ChooseChordResolution(ChordGenerator& generator, const ChordAnalyser& analyser)
{
    // Cleared before the early returns, so a song without a bass channel keeps nothing from the
    // song before.
    generator.repeatingBass = 0;
    generator.bassPattern.clear();
    generator.barBitmap.clear();
    generator.barStartShare = 0;
    const int bassChannel = FindChannelWithRole(analyser, kRoleBass, 0);
    if (bassChannel < 0) return;
    const BassMap& bass = analyser.notes[size_t(bassChannel)];
    if (bass.empty()) return;

    double meanPatternSize = 0, density = 0;
    int bassBars = 0;
    AddBassPatterns(generator, bass, meanPatternSize, density, bassBars);
    // The bass pattern is recorded even when the resolution is fixed; the bar bitmap and share are
    // not.
    if (!generator.automaticResolution) return;

    // Chord changes per bar: a slice counts when neither it nor the slice
    // before holds the other.
    std::vector<int> changes;
    int barStartBars = 0;
    int currentBar = 0, count = 0;
    PitchClassSet previous;
    auto setBit = [&](int bar) {
        if (bar < 1) return;
        if (generator.barBitmap.size() < size_t(bar)) generator.barBitmap.resize(size_t(bar), false);
        generator.barBitmap[size_t(bar - 1)] = true;
    };
    for (const auto& [tick, slice] : analyser.slices) {
        const int bar = BarNumber(tick);
        if (bar != currentBar) {
            if (currentBar != 0) changes.push_back(count);
            currentBar = bar;
            // A bar's first slice counts as one change, so no recorded count is below 1.
            count = 1;
            if (BarStartTick(tick) == tick) {
                setBit(bar);
                ++barStartBars;
            }
        } else if (!SetsNest(slice.set, previous)) {
            ++count;
        }
        previous = slice.set;
    }
    const int bars = SongBarCount();
    // Pads the bitmap to the song's length, before the return below. The max keeps a negative bar
    // count from turning into a huge size.
    if (generator.barBitmap.size() < size_t(std::max(0, bars))) generator.barBitmap.resize(size_t(bars), false);
    // One bar of slices records no count: there is nothing to choose from.
    if (changes.empty()) return;

    // The share is an integer percentage; the means and the thresholds they
    // are held against are in double precision.
    generator.barStartShare = barStartBars * 100 / int(changes.size());
    double mean = 0;
    for (int c : changes) mean += c;
    mean /= double(changes.size());
    const int most = *std::max_element(changes.begin(), changes.end());
    // The thresholds' unit is 1 for four beats and 0.75 for three, so shorter bars need fewer
    // changes.
    double u = AverageBeatsPerBar() * 0.25;
    const int tempo = AverageSongTempo();

    auto lowerTo = [&](int r) {
        // Only ever coarser than the user's choice: a user setting of 2 is not raised to 4.
        if (generator.userResolution > r) generator.workingResolution = r;
    };
    if (generator.repeatingBass) {
        // A moving bass pattern is no reason for half-beat chords, so this branch stops at 4.
        lowerTo(mean <= u ? 1 : mean <= 2 * u ? 2 : 4);
        return;
    }
    if (tempo <= 90 && meanPatternSize > 2.5 * u && most > 5) {
        lowerTo(8);
        return;
    }
    if (tempo > 120) {
        // In fast songs with four beats, up to 1.5 or more than 5 bass notes per bar give one
        // chord per bar, and more than 3 give two; the range between goes on to the general rule.
        if (density <= 1.5 * u || density > 5 * u) {
            lowerTo(1);
            return;
        }
        if (density > 3 * u) {
            lowerTo(2);
            return;
        }
    }
    // Faster songs need more changes for the same resolution: at tempo 120 with four beats u is
    // 1.5, so a mean of 2 gives 2 chords per bar. The cap at 150 limits the factor to 1.875.
    u = u * std::min(tempo, 150) / 80.0;
    lowerTo(mean <= u ? 1 : mean <= 2 * u ? 2 : mean <= 4 * u ? 4 : 8);
}

