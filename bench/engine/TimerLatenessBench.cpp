// How late the timer thread wakes against its absolute deadlines, at the
// engine's 2 ms and 5 ms periods: p50, p99 and the maximum in microseconds.

#include "engine/EngineClock.h"
#include "engine/TimerThread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Ticks run on the timer's thread and only store a stamp; the lateness is worked out afterwards on
// the benchmark's thread.
class LatenessProbe final : public CMyNewMACHThreadTimer {
public:
    LatenessProbe(int32_t periodMs, size_t capacity) : CMyNewMACHThreadTimer(periodMs, true), mPeriodNs(periodMs * 1'000'000ll)
    {
        // Sized up front, so that Tick never allocates or moves the stamps while it is being
        // timed.
        mStamps.resize(capacity);
    }
    // Stops here, while the stamps Tick writes to still exist; the base destructor runs after they
    // are gone.
    ~LatenessProbe() override { Stop(); }
    void Tick() override
    {
        const size_t i = mCount.load(std::memory_order_relaxed);
        if (i < mStamps.size()) mStamps[i] = static_cast<int64_t>(GetNanoseconds64());
        // Counts on past the capacity, so readers must clamp. The release pairs with the acquire
        // in latenessUs, which makes the stamps below the count visible there.
        mCount.store(i + 1, std::memory_order_release);
    }
    // Lateness of each tick against start + k x period (the first tick is the start).
    std::vector<double> latenessUs() const
    {
        const size_t n = std::min(mCount.load(std::memory_order_acquire), mStamps.size());
        std::vector<double> out;
        // With a 2 ms period and a first stamp at 10 ms, stamp 3 is due at 16 ms; at 16.05 ms it
        // gives 50. A late first tick lowers every later figure, even below zero.
        for (size_t k = 1; k < n; ++k) out.push_back(static_cast<double>(mStamps[k] - (mStamps[0] + static_cast<int64_t>(k) * mPeriodNs)) / 1000.0);
        return out;
    }

private:
    int64_t mPeriodNs;
    std::vector<int64_t> mStamps;
    std::atomic<size_t> mCount{0};
};

double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // For 499 values, p = 0.99 gives 494.01, so index 494; the clamp keeps p = 1 inside the
    // vector.
    const size_t i = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[i];
}

void BM_TimerWakeLateness(benchmark::State& state)
{
    const int32_t periodMs = static_cast<int32_t>(state.range(0));
    std::vector<double> all;
    for (auto _ : state) {
        LatenessProbe probe(periodMs, 4000);
        probe.Start();
        // About 500 ticks, 1 s at 2 ms and 2.5 s at 5 ms, well within the 4000 stamps.
        std::this_thread::sleep_for(std::chrono::milliseconds(periodMs * 500));
        probe.Stop();
        const auto lateness = probe.latenessUs();
        all.insert(all.end(), lateness.begin(), lateness.end());
        state.counters["realtime_priority"] = probe.Thread().HasRealtimePriority() ? 1 : 0;
    }
    state.counters["p50_us"] = Percentile(all, 0.50);
    state.counters["p99_us"] = Percentile(all, 0.99);
    state.counters["max_us"] = all.empty() ? 0.0 : *std::max_element(all.begin(), all.end());
    state.counters["wakes"] = static_cast<double>(all.size());
}
// One iteration already gathers hundreds of wakes. Real time, because this thread sleeps through
// the run and uses hardly any processor time.
BENCHMARK(BM_TimerWakeLateness)->Arg(2)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
