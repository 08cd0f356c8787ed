// Load, post-load scan and save of one long single-track song, and the cost
// of inserting the scan's ~100 defaults near the start of such a track.

#include "songmodel/ChannelMixerTables.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/MidiFileWriter.h"
#include "songmodel/PostLoadScan.h"
#include "songmodel/SongStore.h"
#include "songmodel/TrackInsertion.h"
#include "support/smf/SmfBuilder.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace {

std::string Folder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-bench-writer-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()));
    }();
    return folder;
}

// One track of `events` channel messages over all 16 channels, notes only,
// so that the scan finds every set-up value missing: 16 x 6 defaults.
const std::string& SongFile(int events)
{
    static std::map<int, std::string> files;
    auto& path = files[events];
    if (path.empty()) {
        smf::TrackBuilder track;
        track.TrackName(0, "long").Tempo(0, 500000);
        for (int i = 0; i < events / 2; ++i) {
            const int channel = i % 16, note = 36 + i % 48;
            track.NoteOn(i % 4 == 0 ? 12 : 0, channel, note, 90).NoteOff(6, channel, note);
        }
        track.EndOfTrack();
        path = Folder() + "/song" + std::to_string(events) + ".mid";
        smf::FileBuilder(0, 96).Track(track).WriteTo(path);
    }
    return path;
}

void Load(int events, int32_t options)
{
    gAfterLoadingOptions = options;
    if (!PLoadMIDI(nullptr, SongFile(events).c_str(), true, true)) abort();
}

std::vector<NewTrackEvent> Defaults()
{
    std::vector<NewTrackEvent> events;
    for (uint8_t c = 0; c < 16; ++c)
        for (NewTrackEvent e : {NewTrackEvent{0xC0, c, 0, 0}, {0xB0, c, 7, 100}, {0xB0, c, 93, 0}, {0xB0, c, 10, 64},
                                {0xB0, c, 91, 40}, {0xB0, c, 11, 127}})
            events.push_back(e);
    return events;
}

void BM_LoadAndScan(benchmark::State& state)
{
    const int events = int(state.range(0));
    SongFile(events);
    for (auto _ : state) Load(events, 3); // the load ends with the scan
    state.SetItemsProcessed(state.iterations() * events);
}

void BM_ScanOnly(benchmark::State& state)
{
    const int events = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Load(events, 0);
        gAfterLoadingOptions = 3;
        state.ResumeTiming();
        AnalyseLoadedSong();
    }
    state.SetItemsProcessed(state.iterations() * events);
}

void BM_Save(benchmark::State& state)
{
    const int events = int(state.range(0));
    Load(events, 3);
    const std::string out = Folder() + "/saved.mid";
    for (auto _ : state)
        if (!PSaveMIDI(nullptr, out.c_str(), 0)) state.SkipWithError("save failed");
    state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(out)));
}

// The 96 defaults in one pass, against one insertion after another (each
// moving the whole rest of the track).
void BM_InsertDefaults(benchmark::State& state, bool batched)
{
    const int events = int(state.range(0));
    const std::vector<NewTrackEvent> defaults = Defaults();
    for (auto _ : state) {
        state.PauseTiming();
        Load(events, 0);
        state.ResumeTiming();
        if (batched) {
            InsertNewEventsIntoExistingTrack(0, defaults);
        } else {
            for (const NewTrackEvent& e : defaults) InsertNewEventIntoExistingTrack(0, e.kind, e.channel, e.data1, e.data2);
        }
    }
    state.SetComplexityN(events);
}

void SetUpStore()
{
    if (!InitSongStore()) abort();
}

} // namespace

BENCHMARK(BM_LoadAndScan)->Arg(500000)->Unit(benchmark::kMillisecond)->Setup([](const benchmark::State&) { SetUpStore(); });
BENCHMARK(BM_ScanOnly)->Arg(500000)->Unit(benchmark::kMillisecond)->Setup([](const benchmark::State&) { SetUpStore(); });
BENCHMARK(BM_Save)->Arg(500000)->Unit(benchmark::kMillisecond)->Setup([](const benchmark::State&) { SetUpStore(); });
BENCHMARK_CAPTURE(BM_InsertDefaults, batched, true)
    ->RangeMultiplier(4)->Range(8192, 524288)->Complexity()->Unit(benchmark::kMicrosecond)
    ->Setup([](const benchmark::State&) { SetUpStore(); });
// Quadratic in effect (96 moves of the whole track): kept short for CI's single run.
BENCHMARK_CAPTURE(BM_InsertDefaults, one_by_one, false)
    ->RangeMultiplier(4)->Range(8192, 131072)->Complexity()->Unit(benchmark::kMicrosecond)
    ->Setup([](const benchmark::State&) { SetUpStore(); });

BENCHMARK_MAIN();
