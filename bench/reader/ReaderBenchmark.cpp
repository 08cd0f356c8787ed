// Loads one generated 500,000-event file again and again: with our reader
// (PLoadMIDI from an in-memory file) and with FluidSynth's player
// (fluid_player_add_mem, then one short render, which makes it parse the
// file). Both report bytes and events per second.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../FluidFileLoader.h"
#include "../LoadBenchmarkStore.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongAlerts.h"
#include "songmodel/SongStore.h"
#include "support/smf/MemoryFile.h"
#include "support/smf/SmfBuilder.h"

namespace {

constexpr int kEvents = 500'000;
constexpr int kNoteTracks = 15;

// Fifteen channels of notes (note-on, then its off by running status) with a
// controller now and then, under a conductor track with tempo and signature.
smf::Bytes MakeSong()
{
    smf::FileBuilder file(1, 480);
    smf::TrackBuilder conductor;
    conductor.TrackName(0, "Benchmark").Tempo(0, 500000).TimeSignature(0, 4, 2).KeySignature(0, 0, 0).EndOfTrack();
    file.Track(conductor);
    const int perTrack = (kEvents - 5) / kNoteTracks;
    for (int t = 0; t < kNoteTracks; ++t) {
        smf::TrackBuilder track;
        int events = 1;
        for (int i = 0; events < perTrack; ++i) {
            uint8_t note = static_cast<uint8_t>(36 + (i * 7 + t) % 60);
            if (i % 16 == 0) {
                track.Control(0, t, 7, 100 - i % 20);
                ++events;
            }
            track.NoteOn(i % 3 == 0 ? 0 : 12, t, note, 64 + i % 60).Running(60, {note, 0});
            events += 2;
        }
        track.EndOfTrack();
        file.Track(track);
    }
    return file.Build();
}

const smf::Bytes& Song()
{
    static const smf::Bytes song = MakeSong();
    return song;
}

// The song as a file in memory, opened by path like any other.
const smf::MemoryFile& InMemoryFile()
{
    static smf::MemoryFile file("bench.mid");
    static bool written = file.Write(Song());
    (void)written;
    return file;
}

void ReportRates(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Song().size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvents);
    state.counters["file_MB"] = static_cast<double>(Song().size()) / 1e6;
}

void BM_PLoadMIDI(benchmark::State& state)
{
    if (!SongStoreReady(state)) return;
    BenchmarkLoadMessages messages(true);
    // The reader and the scan of the song, without the controller resets
    // the scan would send to an output.
    gAfterLoadingOptions = 0;
    const std::string& path = InMemoryFile().path();
    for (auto _ : state) {
        bool loaded = PLoadMIDI(nullptr, path.c_str(), true, false);
        if (!loaded) state.SkipWithError("the song did not load");
        benchmark::DoNotOptimize(loaded);
    }
    ReportRates(state);
}
BENCHMARK(BM_PLoadMIDI)->Unit(benchmark::kMillisecond);

void BM_FluidPlayerAddMem(benchmark::State& state)
{
    FluidFileLoader fluid;
    const smf::Bytes& song = Song();
    bool loaded = false;
    for (auto _ : state) loaded = fluid.Load(song.data(), song.size());
    if (!loaded) state.SkipWithError("FluidSynth did not load the song");
    ReportRates(state);
}
BENCHMARK(BM_FluidPlayerAddMem)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
