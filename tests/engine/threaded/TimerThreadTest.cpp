#include "engine/EngineClock.h"
#include "engine/TimerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class CountingTimer final : public CMyNewMACHThreadTimer {
public:
    CountingTimer(int32_t periodMs, bool fixedPriority) : CMyNewMACHThreadTimer(periodMs, fixedPriority) {}
    ~CountingTimer() override { Stop(); }
    void Tick() override
    {
        lastTickMs.store(GetMilliseconds64(), std::memory_order_relaxed);
        ticks.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<int> ticks{0};
    std::atomic<uint64_t> lastTickMs{0};
};

// Waits (at most `seconds`) until the timer has ticked `count` times.
bool TicksReach(const CountingTimer& timer, int count, int seconds = 10)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (timer.ticks.load() < count && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return timer.ticks.load() >= count;
}

TEST(TimerThread, WakesOncePerPeriod)
{
    CountingTimer timer(5, true);
    const uint64_t startMs = GetMilliseconds64();
    ASSERT_EQ(timer.Start(), 1);
    EXPECT_TRUE(timer.Thread().IsRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    timer.Stop();
    const auto elapsedMs = static_cast<int>(GetMilliseconds64() - startMs);
    EXPECT_FALSE(timer.Thread().IsRunning());
    // About 40; generous bounds for a loaded machine (deadlines catch up, so
    // only a stall at the very end can lose ticks). The upper bound follows
    // the time that really passed: a loaded machine may oversleep the test.
    EXPECT_GE(timer.ticks.load(), 30);
    EXPECT_LE(timer.ticks.load(), elapsedMs / 5 + 2);
}

TEST(TimerThread, KeepsPaceWithTheClockWithoutDrift)
{
    CountingTimer timer(5, true);
    const uint64_t startMs = GetMilliseconds64();
    ASSERT_EQ(timer.Start(), 1);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const int ticks = timer.ticks.load();
    const uint64_t elapsedMs = timer.lastTickMs.load() - startMs;
    timer.Stop();
    // Deadlines are start + k x period: the k-th tick can be late, never
    // early, and lateness does not add up.
    EXPECT_NEAR(static_cast<double>(ticks - 1) * 5.0, static_cast<double>(elapsedMs), 50.0);
}

TEST(TimerThread, ARefusedRealTimePriorityStillLeavesAWorkingTimer)
{
    // A priority far above any real-time level is refused whatever the
    // process may do: a warning line, then the timer runs at normal priority.
    CountingTimer timer(5, true);
    timer.Thread().SetPriority(1000);
    testing::internal::CaptureStderr();
    ASSERT_EQ(timer.Start(), 1);
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(timer.Thread().IsRunning());
    EXPECT_FALSE(timer.Thread().HasRealtimePriority());
    EXPECT_TRUE(TicksReach(timer, 5));
    timer.Stop();
    // Printed once per process: this test may or may not be the first.
    if (!warning.empty()) {
        EXPECT_NE(warning.find("SCHED_FIFO"), std::string::npos) << warning;
    }
}

TEST(TimerThread, KeepsRealTimeWhileATestsVirtualClockIsInstalled)
{
    fnd::VirtualClock clock(0);
    fnd::Clock::install(&clock);
    CountingTimer timer(5, false);
    const auto start = std::chrono::steady_clock::now();  // the engine clock is the virtual one here
    ASSERT_EQ(timer.Start(), 1);
    // Neither frozen with the virtual time nor spinning on a deadline that
    // never comes: a wake a period, from the start.
    EXPECT_TRUE(TicksReach(timer, 12)) << "frozen";
    timer.Stop();
    const auto elapsedMs =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    fnd::Clock::install(nullptr);
    EXPECT_LE(timer.ticks.load(), elapsedMs / 5 + 2) << "spinning";
}

// A period far longer than any wait of the test: a shorter one set during
// its sleep must not wait for the sleep's end (a play pressed while the
// timer idles at its slow period would start that much late, its first
// notes crowded into one wake).
TEST(TimerThread, AShorterPeriodCutsTheSleepInProgressShortAndARestartRunsAgain)
{
    CountingTimer timer(60'000, false);
    ASSERT_EQ(timer.Start(), 1);
    ASSERT_TRUE(TicksReach(timer, 1)) << "the first tick is at the start";
    timer.SetPeriod(5);
    EXPECT_TRUE(TicksReach(timer, 4)) << "still asleep for the minute";
    timer.Stop();
    const int stoppedAt = timer.ticks.load();
    ASSERT_EQ(timer.Start(), 1);
    EXPECT_TRUE(TicksReach(timer, stoppedAt + 3));
    timer.Stop();
}

class CountingWorker final : public CMyMACHThread {
public:
    CountingWorker() : CMyMACHThread(false, true) {}
    ~CountingWorker() override { Stop(); }
    std::atomic<int> runs{0};

protected:
    void Run() override { runs.fetch_add(1); }
};

TEST(WorkerThread, ASemaphoreWorkerRunsOncePerWakeAndStopsWhenAsked)
{
    CountingWorker worker;
    worker.Stop(); // never started: returns at once
    ASSERT_EQ(worker.Start(), 1);
    EXPECT_EQ(worker.Start(), 1) << "already running";
    for (int i = 0; i < 3; ++i) worker.Wake();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (worker.runs.load() < 3 && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Stopped, the worker has done all it would: a run too many would show now.
    worker.Stop();
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.runs.load(), 3) << "a run a wake, and none for the stop's own wake";
}

} // namespace
