// Loads a library of small songs, one after the other, as a user stepping
// through a playlist does: every file of the shared corpus and 300 generated
// songs shaped like real ones (8-16 tracks, 2-5 minutes, set-up controllers,
// program changes, lyrics). Our whole load (PLoadMIDI: read, post-load scan,
// karaoke rebuild) and FluidSynth's loader (fluid_player_add_mem, then one
// short render, which makes it parse the file) run on the same bytes in the
// same run; both report bytes and files per second.
//
// ORV_LOADING_SONGS_DIR=folder writes the generated songs there as .mid
// files first, for a profiler run of a tool over the same set.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../FluidFileLoader.h"
#include "../LoadBenchmarkStore.h"
#include "songmodel/KaraokeModel.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongAlerts.h"
#include "songmodel/SongStore.h"
#include "support/smf/Corpus.h"
#include "support/smf/MemoryFile.h"
#include "support/smf/RealisticSong.h"

namespace {

constexpr uint32_t kGeneratedSongs = 300;

struct Song {
    std::string name;
    smf::Bytes bytes;
    std::unique_ptr<smf::MemoryFile> file;
};

smf::Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return smf::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Song> MakeLibrary()
{
    std::vector<Song> songs;
    for (const auto& path : smf::CorpusFiles()) songs.push_back({path.filename().string(), ReadFile(path), nullptr});

    const char* out = std::getenv("ORV_LOADING_SONGS_DIR");
    for (uint32_t seed = 1; seed <= kGeneratedSongs; ++seed) {
        Song song{"song-" + std::to_string(seed) + ".mid", smf::RealisticSong(seed), nullptr};
        if (out) smf::WriteBytes(std::string(out) + "/" + song.name, song.bytes);
        songs.push_back(std::move(song));
    }
    for (Song& song : songs) {
        song.file = std::make_unique<smf::MemoryFile>(song.name.c_str());
        song.file->Write(song.bytes);
    }
    return songs;
}

const std::vector<Song>& Library()
{
    static const std::vector<Song> songs = MakeLibrary();
    return songs;
}

void ReportRates(benchmark::State& state)
{
    int64_t bytes = 0;
    for (const Song& song : Library()) bytes += static_cast<int64_t>(song.bytes.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Library().size()));
    state.counters["files"] = static_cast<double>(Library().size());
    state.counters["library_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_WholeLoad(benchmark::State& state)
{
    if (!SongStoreReady(state)) return;
    BenchmarkLoadMessages messages(false);
    gKaraokeModel = std::make_shared<CKaraokeModel>();
    const std::vector<Song>& songs = Library();
    int loaded = 0;
    for (auto _ : state) {
        loaded = 0;
        for (const Song& song : songs) loaded += PLoadMIDI(nullptr, song.file->path().c_str(), true, false) ? 1 : 0;
        benchmark::DoNotOptimize(loaded);
    }
    gKaraokeModel.reset();
    state.counters["loaded"] = loaded;
    ReportRates(state);
}
BENCHMARK(BM_WholeLoad)->Unit(benchmark::kMillisecond);

void BM_FluidPlayerAddMem(benchmark::State& state)
{
    FluidFileLoader fluid;
    const std::vector<Song>& songs = Library();
    int loaded = 0;
    for (auto _ : state) {
        loaded = 0;
        for (const Song& song : songs) loaded += fluid.Load(song.bytes.data(), song.bytes.size()) ? 1 : 0;
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["loaded"] = loaded;
    ReportRates(state);
}
BENCHMARK(BM_FluidPlayerAddMem)->Unit(benchmark::kMillisecond);

}  // namespace

// The library is made before any timing starts, so that a profile of a run
// shows the loads and nothing of the song generator.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Library();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
