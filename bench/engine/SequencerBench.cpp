// The sequencer pass on a dense 64-track song (cost per pass and per event,
// with a count of heap allocations after warm-up), and locating to random
// ticks over 64 tracks.

#include "engine/EngineClock.h"
#include "engine/MIDITimer.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "engine/Sequencer.h"
#include "songmodel/SongStore.h"
#include "support/songmodel/SongBuilder.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>

// Heap allocations are counted by replacing operator new, except under a
// sanitizer, which owns the allocator (the counter then reads -1).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORV_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORV_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef ORV_COUNT_ALLOCATIONS
#define ORV_COUNT_ALLOCATIONS 1
#endif

namespace {
std::atomic<uint64_t> gAllocations{0};
}

#if ORV_COUNT_ALLOCATIONS
namespace {
void* CountedAllocation(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return CountedAllocation(size); }
void* operator new[](std::size_t size) { return CountedAllocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

constexpr int32_t S = kSongStartTick;
constexpr int32_t kSongTicks = 192 * 4 * 32; // 32 bars

// 64 tracks on 16 channels: a note every 12 ticks and a controller every 6,
// about 16 events per 2 ms pass at 120 BPM; a tempo change every bar and a
// signature change every 8 bars keep the walkers busy too.
void BuildDenseSong()
{
    SongBuilder b;
    b.tempo(S, 12000).timeSignature(S, 4, 4);
    for (int32_t bar = 1; bar < kSongTicks / 768; ++bar) b.tempo(S + bar * 768, bar % 2 ? 11800 : 12000);
    for (int32_t bar = 8; bar < kSongTicks / 768; bar += 8) b.timeSignature(S + bar * 768, 4, 4);
    for (int track = 0; track < 64; ++track) {
        const int channel = track % 16;
        for (int32_t t = 0; t < kSongTicks; t += 12) b.note(track, S + t + track % 12, 10, channel, 36 + (t / 12 + track) % 60, 90);
        for (int32_t t = 0; t < kSongTicks; t += 6) b.controller(track, S + t, channel, 11, (t / 6) % 128);
    }
    b.build();
}

struct VirtualPlayback {
    fnd::VirtualClock clock{1'000'000'000};
    VirtualPlayback()
    {
        fnd::Clock::install(&clock);
        EnsureSongStore();
        StopMIDITimer();
        // Nothing sent anywhere: the pass itself is what is measured. The
        // click runs (and sends nowhere) so its beat arithmetic counts.
        gWhatMidiManager.store(0);
        gWhenToPlayClick.store(3);
        ApplyClickSettings();
        BuildDenseSong();
        PlayerState& s = *gPlayerState;
        s.loopStart = S;
        s.loopEnd = S + kSongTicks;
        s.loopOn = 1;
        s.stopAtSongEnd = 0;
        LocateSong(S, 1);
        s.passDueMs = GetMilliseconds64();
        ResumePlayback();
    }
    ~VirtualPlayback()
    {
        SuspendPlayback();
        fnd::Clock::install(nullptr);
    }
    void pass()
    {
        clock.advanceMs(2);
        SequencerTick();
    }
};

void BM_SequencerTickDenseSong(benchmark::State& state)
{
    VirtualPlayback playback;
    for (int i = 0; i < 2000; ++i) playback.pass(); // warm-up, a loop rewind included
    const int32_t startTick = gPlayerState->nextTick;
    const uint64_t allocationsBefore = gAllocations.load();
    int64_t passes = 0;
    int64_t ticks = 0;
    int32_t last = startTick;
    for (auto _ : state) {
        playback.pass();
        ++passes;
        const int32_t now = gPlayerState->nextTick;
        ticks += now >= last ? now - last : now - S; // across a rewind
        last = now;
    }
    // Events per tick of the song: 64 tracks x (2 note events / 12 + 1 / 6)
    // (the conductor events are too few to count).
    const double eventsPerTick = 64.0 * (2.0 / 12.0 + 1.0 / 6.0);
    state.counters["allocations"] = ORV_COUNT_ALLOCATIONS ? static_cast<double>(gAllocations.load() - allocationsBefore) : -1.0;
    state.counters["events"] = benchmark::Counter(static_cast<double>(ticks) * eventsPerTick);
    state.counters["ns_per_event"] =
        benchmark::Counter(static_cast<double>(ticks) * eventsPerTick, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SequencerTickDenseSong)->Unit(benchmark::kMicrosecond);

// Argument: the locate mode (0 cursors and conductor state only, 1 with the
// controller chase, which walks every track back to the song start).
void BM_LocateSongRandomTick(benchmark::State& state)
{
    VirtualPlayback playback;
    SuspendPlayback();
    std::mt19937 random(42);
    std::uniform_int_distribution<int32_t> tick(S, S + kSongTicks);
    const int mode = static_cast<int>(state.range(0));
    for (auto _ : state) LocateSong(tick(random), mode);
    state.counters["events_in_song"] = 64.0 * kSongTicks * (2.0 / 12.0 + 1.0 / 6.0);
}
BENCHMARK(BM_LocateSongRandomTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
