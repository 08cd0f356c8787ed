// Chord detection after a load, on the main thread: the whole pass from the
// song's notes to the chord list, as the karaoke model asks for it.
//
// - a dense 200-bar piano part: bass on every eighth, a three-note chord on
//   every eighth, a melody note on every sixteenth, the pedal in every bar
//   (9,600 notes on one channel);
// - 10,000 note-ons that never end, with the pedal in every bar: each note
//   looks for a note-off and a pedal release that may never come.

#include <benchmark/benchmark.h>

#include "engine/MIDITimer.h"
#include "songmodel/ChordAnalyser.h"
#include "songmodel/ChordDetection.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/EventChain.h"
#include "songmodel/SongStore.h"
#include "songmodel/TimeBase.h"
#include "support/songmodel/SongBuilder.h"

namespace {

constexpr int kBars = 200;
constexpr int32_t kEighth = 96;
constexpr int32_t kSixteenth = 48;

void WriteDensePiano()
{
    SongBuilder song;
    const int roots[8] = {0, 9, 5, 7, 0, 4, 2, 7};
    song.program(1, kSongStartTick, 0, 0);
    for (int bar = 0; bar < kBars; ++bar) {
        const int32_t start = kSongStartTick + bar * kTicksPerWhole;
        const int root = roots[bar % 8];
        song.controller(1, start, 0, 64, 127).controller(1, start + kTicksPerWhole - 10, 0, 64, 0);
        for (int e = 0; e < 8; ++e) {
            const int32_t at = start + e * kEighth;
            song.note(1, at, kEighth - 4, 0, 36 + root + (e % 2) * 12, 90);
            for (int interval : {0, 4, 7}) song.note(1, at, kEighth - 4, 0, 60 + (root + interval) % 12, 70);
        }
        for (int s = 0; s < 16; ++s) song.note(1, start + s * kSixteenth, kSixteenth - 2, 0, 72 + (root + 2 * s) % 12, 80);
    }
    song.build();
}

void WriteUnendedNotes()
{
    SongBuilder song;
    song.program(1, kSongStartTick, 0, 0);
    for (int i = 0; i < 10000; ++i) {
        const int32_t at = kSongStartTick + i * kSixteenth;
        if (i % 16 == 0) song.controller(1, at, 0, 64, 127);
        if (i % 16 == 12) song.controller(1, at, 0, 64, 0);
        song.noteOn(1, at, 0, 40 + (i * 7) % 40, 90);
    }
    song.build();
}

// The song in slot 0, with the timer thread stopped; false when the store
// could not be set up.
bool PrepareSong(benchmark::State& state, void (*write)())
{
    if (!EnsureSongStore()) {
        state.SkipWithError("the song store could not be set up");
        return false;
    }
    StopMIDITimer();
    write();
    return true;
}

void RunDetection(benchmark::State& state, void (*write)())
{
    if (!PrepareSong(state, write)) return;
    ChordAnalyser analyser;
    analyser.SetResolution(4);
    size_t chords = 0;
    for (auto _ : state) {
        KaraokeChordList list;
        DetectChords(analyser, list);
        chords = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["chords"] = double(chords);
}

void BM_DetectChordsDensePiano(benchmark::State& state) { RunDetection(state, WriteDensePiano); }
void BM_DetectChordsUnendedNotes(benchmark::State& state) { RunDetection(state, WriteUnendedNotes); }

// For comparison: what looking ahead from every note-on for its note-off
// costs on the same song (what the pairing walk replaces).
void BM_NoteOffSearchPerNoteUnendedNotes(benchmark::State& state)
{
    if (!PrepareSong(state, WriteUnendedNotes)) return;
    for (auto _ : state) {
        int found = 0;
        for (EventCell* cell = gSongStore->slots[0].tracks[1].first; IsEventStart(cell);) {
            if ((cell->status & 0xF0) == 0x90 && cell->data2 > 0 && FindNoteOff(cell)) ++found;
            EventCell* next = NextEvent(cell);
            if (next == cell) break;
            cell = next;
        }
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_DetectChordsDensePiano)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectChordsUnendedNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteOffSearchPerNoteUnendedNotes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
