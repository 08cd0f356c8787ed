/*
 * Drives the timer loop by hand, without real waiting. The loop tests give RunDueTicks a deadline
 * and a present time in nanoseconds, then check how many ticks ran and which deadline came back;
 * that deadline is the input of the next call. The clock tests read the machine's core count and
 * swap the global clock for a virtual one.
 */
#include "engine/EngineClock.h"
#include "engine/TimerThread.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t kMs = 1'000'000;

class CountingTimer final : public CMyNewMACHThreadTimer {
public:
    explicit CountingTimer(int32_t periodMs) : CMyNewMACHThreadTimer(periodMs, false) {}
    // Stops while the derived part still exists: a Tick from a running thread after this body
    // would count in a destroyed object.
    ~CountingTimer() override { Stop(); }
    void Tick() override { ++ticks; }
    int ticks = 0;
};

TEST(TimerLoop, ALateWakeRunsOneTickForEveryElapsedPeriod)
{
    struct Case {
        int32_t periodMs;
        uint64_t lateNs;
        int ticks;
        uint64_t nextDeadlineNs;
    };
    // A deadline is due only when it lies strictly before now. With 2 ms and now at 10 ms,
    // deadlines 0, 2, 4, 6 and 8 run and 10 is returned; with 200 ms and now at 450, deadlines 0,
    // 200 and 400 run and 600 is returned.
    const Case cases[] = {
        {5, 12 * kMs, 3, 15 * kMs},          // the 12 ms late wake: deadlines 0, 5, 10
        {5, 0, 0, 0},                        // woken on the deadline: nothing yet
        {5, 1, 1, 5 * kMs},                  // just after it
        {2, 10 * kMs, 5, 10 * kMs},          // exactly on a later deadline: that one waits
        {200, 450 * kMs, 3, 600 * kMs},
    };
    for (const Case& c : cases) {
        CountingTimer timer(c.periodMs);
        // The deadline is 0, so the lateness is also the present time.
        const uint64_t next = timer.RunDueTicks(0, c.lateNs);
        EXPECT_EQ(timer.ticks, c.ticks) << c.periodMs << " ms, " << c.lateNs << " ns late";
        EXPECT_EQ(next, c.nextDeadlineNs) << c.periodMs << " ms, " << c.lateNs << " ns late";
    }
}

TEST(TimerLoop, ANewPeriodAppliesFromTheNextDeadline)
{
    CountingTimer timer(200);
    uint64_t deadline = timer.RunDueTicks(0, 1);
    EXPECT_EQ(deadline, 200 * kMs) << "the sleep in progress keeps its 200 ms";
    // The deadline of 200 ms is already fixed; the new period is first added after the tick due
    // there, giving 200 + 5.
    timer.SetPeriod(5);
    deadline = timer.RunDueTicks(deadline, 200 * kMs + 1);
    EXPECT_EQ(deadline, 205 * kMs);
    EXPECT_EQ(timer.ticks, 2);
}

TEST(TimerLoop, AStallOfMoreThanTenSecondsIsNotReplayed)
{
    CountingTimer timer(2);
    const uint64_t now = 60'000 * kMs;
    const uint64_t next = timer.RunDueTicks(0, now);
    EXPECT_EQ(timer.ticks, 0) << "the deadline jumps to now instead of 30000 ticks";
    EXPECT_EQ(next, now);
    // From the moved deadline the loop is regular again: one nanosecond later a single tick runs
    // and the next is 2 ms on.
    EXPECT_EQ(timer.RunDueTicks(next, now + 1), now + 2 * kMs);
    EXPECT_EQ(timer.ticks, 1);
}

TEST(TimerThread, StopOnANeverStartedThreadReturnsAtOnce)
{
    CountingTimer timer(5);
    // The destructor calls Stop again, so a repeated Stop has to be harmless too.
    timer.Stop();
    EXPECT_FALSE(timer.Thread().IsRunning());
}

TEST(EngineClock, CountsPhysicalCores)
{
    const uint32_t cores = GetPhysicalCPUCount();
    EXPECT_GE(cores, 1u) << "this machine exposes its topology in sysfs";
    EXPECT_LE(cores, 4096u);
}

TEST(EngineClock, FollowsAnInstalledVirtualClockAndSleepsByAdvancingIt)
{
    fnd::VirtualClock clock(5'000 * kMs);
    fnd::Clock::install(&clock);
    EXPECT_EQ(GetMilliseconds64(), 5000u);
    // Returns at once, having moved the virtual clock from 5000 to 5250 ms.
    SleepMilliseconds(250);
    EXPECT_EQ(GetMilliseconds(), 5250u);
    // The clock is a local object, so the global pointer must let go of it before the test
    // returns.
    fnd::Clock::install(nullptr);
}

} // namespace
