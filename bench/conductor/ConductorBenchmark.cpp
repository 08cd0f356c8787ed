// The karaoke rebuild (ApplyLyricsSettings) of two small files whose
// conductor lists are huge, as every load and every lyric or chord setting
// change runs it: 100,000 key signatures over 20,000 bars with chord rows
// (a key for every bar's placeholder and every chord), and 20,000 time
// signatures over 20,000 notes with chords detected from the notes (a bar
// for every onset and note). Each rebuild must stay well under 50 ms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../LoadBenchmarkStore.h"
#include "songmodel/KaraokeModel.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/LyricSettings.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongAlerts.h"
#include "songmodel/SongStore.h"
#include "support/smf/ConductorHeavySongs.h"
#include "support/smf/MemoryFile.h"

namespace {

// Loads the bytes into slot 0 (with the rebuild of the load left out: no
// model yet), then times the rebuild alone.
void RebuildOf(benchmark::State& state, const smf::Bytes& bytes, bool detect)
{
    if (!SongStoreReady(state)) return;
    BenchmarkLoadMessages messages(true);
    smf::MemoryFile file("conductor.mid");
    file.Write(bytes);
    gKaraokeModel.reset();
    if (!PLoadMIDI(nullptr, file.path().c_str(), true, false)) {
        state.SkipWithError("the song did not load");
        return;
    }
    const uint8_t detectBefore = gAutoDetectChords;
    gAutoDetectChords = detect ? 1 : 0;
    CKaraokeModel model;
    for (auto _ : state) {
        ApplyLyricsSettings(model);
        benchmark::DoNotOptimize(model.chords.size());
    }
    state.counters["chords"] = static_cast<double>(model.chords.size());
    state.counters["file_KB"] = static_cast<double>(bytes.size()) / 1e3;
    gAutoDetectChords = detectBefore;
}

void BM_ManyKeySignatures(benchmark::State& state)
{
    static const smf::Bytes song = smf::ManyKeySignaturesSong(100'000, 20'000);
    RebuildOf(state, song, false);
}
BENCHMARK(BM_ManyKeySignatures)->Unit(benchmark::kMillisecond);

void BM_ManyTimeSignatures(benchmark::State& state)
{
    static const smf::Bytes song = smf::ManyTimeSignaturesSong(20'000, 20'000);
    RebuildOf(state, song, true);
}
BENCHMARK(BM_ManyTimeSignatures)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
