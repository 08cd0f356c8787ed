// What a locate and the writing of chains cost on a dense 64-track song.

#include "engine/MIDITimer.h"
#include "songmodel/EventBlockPool.h"
#include "songmodel/EventChain.h"
#include "songmodel/SongStore.h"
#include "support/songmodel/SongBuilder.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kEventsPerTrack = 4000;

// 64 tracks of controllers and notes four to a beat over about 80 bars.
void BuildDenseSong()
{
    SongBuilder song;
    song.tempo(kSongStartTick, 12000).tempo(kSongStartTick + 768 * 40, 9000).timeSignature(kSongStartTick, 4, 4);
    for (int track = 0; track < kTracksPerSlot; ++track)
        for (int i = 0; i < kEventsPerTrack / 2; ++i)
            song.note(track, kSongStartTick + i * 30, 20, track % 16, 40 + i % 40, 90);
    song.build();
}

void BM_LocateSongRandomTicks(benchmark::State& state)
{
    EnsureSongStore();
    StopMIDITimer();
    BuildDenseSong();
    std::mt19937 random(1);
    std::uniform_int_distribution<int32_t> tick(kSongStartTick, kSongStartTick + kEventsPerTrack / 2 * 30);
    for (auto _ : state) {
        LocateSong(tick(random), 0);
        benchmark::DoNotOptimize(gSongStore->slots[0].tracks[63].cursor);
    }
    state.SetLabel("64 tracks of 4000 events");
}
BENCHMARK(BM_LocateSongRandomTicks);

// Writing and giving back one track's chain: the pool's own cost per event.
void BM_WriteAndReleaseChain(benchmark::State& state)
{
    EnsureSongStore();
    StopMIDITimer();
    const int events = static_cast<int>(state.range(0));
    for (auto _ : state) {
        EventCell* first = BeginEventChain();
        EventCell* cell = first;
        for (int i = 0; i < events; ++i) {
            *cell = EventCell{i, 0, 0x90, 60, 100};
            cell = NextEventCell(cell);
        }
        EndEventChain(cell);
        ReleaseEventChain(first);
    }
    state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_WriteAndReleaseChain)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
