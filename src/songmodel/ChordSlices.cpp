/*
 * Turns the notes of one channel into a tick-ordered map of pitch-class sets with a bass and a
 * length. BuildChordSlices walks the onsets, starts the per-pitch-class timers through
 * SoundPitchClass and runs them down with DecayPitchClasses, so notes struck earlier can complete
 * a thin chord. The timers and struck flags live in the analyser and carry over from onset to
 * onset, so onsets must be handled in rising tick order.
 */
#include "songmodel/ChordSlices.h"

#include <algorithm>

#include "songmodel/SongTime.h"
#include "songmodel/TimeBase.h"

int32_t SoundPitchClass(ChordAnalyser& analyser, int pitchClass, int32_t start, int32_t length)
{
    PitchClassTimer& timer = analyser.timers[size_t(PitchClass(pitchClass))];
    // A note sounds for its length less the grid's worth of release.
    const int32_t effective = length - 1 > kOnsetGrid ? length - kOnsetGrid : 1;
    // A class that has run out starts afresh. One still sounding keeps the longer of its rest and
    // the new note: with 200 ticks left at 0, a strike at 96 worth 50 leaves 104.
    if (timer.lastOnset + timer.remaining < start) {
        timer.remaining = effective;
    } else {
        timer.remaining = std::max(timer.remaining - (start - timer.lastOnset), effective);
    }
    timer.lastOnset = start;
    return timer.remaining;
}

void DecayPitchClasses(ChordAnalyser& analyser, int32_t tick)
{
    for (int pc = 0; pc < 12; ++pc) {
        // Struck classes were already brought up to this tick by SoundPitchClass; moving lastOnset
        // for the others keeps elapsed time from being subtracted twice.
        if (analyser.struck[size_t(pc)]) continue;
        PitchClassTimer& timer = analyser.timers[size_t(pc)];
        timer.remaining = std::max(0, timer.remaining - (tick - timer.lastOnset));
        timer.lastOnset = tick;
    }
}

void BuildChordSlices(ChordAnalyser& analyser, int channel)
{
    analyser.slices.clear();
    analyser.timers.fill(PitchClassTimer{});
    if (channel < 0) return;
    const auto& notes = analyser.notes[size_t(channel)];

    for (auto it = notes.begin(); it != notes.end();) {
        const int32_t tick = it->first;
        auto next = notes.upper_bound(tick);
        analyser.struck.fill(0);
        ChordSlice slice;
        slice.tick = tick;
        int lowest = 127;
        auto strike = [&](const ChannelNote& note) {
            const int pc = PitchClass(note.pitch);
            slice.set.insert(pc);
            lowest = std::min<int>(lowest, note.pitch);
            analyser.struck[size_t(pc)] = 1;
            slice.length = std::max(slice.length, SoundPitchClass(analyser, pc, note.start, note.length));
        };
        if (std::next(it) != next) {
            for (auto n = it; n != next; ++n) strike(n->second);
        } else {
            // A single note opens a one-beat window: a broken chord counts as
            // one chord.
            strike(it->second);
            int denominator = 4;
            BarOfTick(BarStartTick(tick), nullptr, &denominator);
            const int32_t windowEnd = tick + kTicksPerWhole / std::max(1, denominator);
            // Notes inside the window join the set and may lower the bass, but start no timer and
            // do not lengthen the slice. They are used up here and open no slice of their own.
            for (; next != notes.end() && next->first < windowEnd; ++next) {
                slice.set.insert(next->second.pitch);
                lowest = std::min<int>(lowest, next->second.pitch);
            }
        }
        // Must run before the sets are completed, or classes that have already faded would be
        // added.
        DecayPitchClasses(analyser, tick);
        if (slice.set.size() <= 2) {
            // Too few notes struck: what still sounds completes the chord.
            for (int pc = 0; pc < 12; ++pc) {
                if (analyser.timers[size_t(pc)].remaining != 0) slice.set.insert(pc);
            }
        }
        slice.bass = uint8_t(PitchClass(lowest));
        analyser.slices.emplace_hint(analyser.slices.end(), tick, slice);
        it = next;
    }

    int32_t previousTick = -1;
    for (auto it = analyser.slices.begin(); it != analyser.slices.end();) {
        const bool repeat = it->first == previousTick;
        previousTick = it->first;
        // A slice with fewer than two pitch classes names no harmony and is dropped.
        it = repeat || it->second.set.size() < 2 ? analyser.slices.erase(it) : std::next(it);
    }
}
