/*
 * Checks the run loop's timers, delayed calls, posted work and file descriptor sources, and the
 * clock they are measured by. Most of the loop tests install a virtual clock, so that time passes
 * only when the test moves it and firing times can be compared exactly; one measures real time and
 * allows for delay. The tests share the single main loop, so a repeating timer has to be
 * invalidated before the locals its callback captures go away.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "support/foundation/VirtualTime.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using fnd::RunLoop;
using fnd::Timer;

namespace {

// One firing and its time in milliseconds since the test began. The defaulted comparison lets
// whole lists be checked at once.
struct Fired {
    std::string what;
    int64_t atMs;
    bool operator==(const Fired&) const = default;
};

// GoogleTest finds this by its name and argument type, and then shows a failed entry as "after
// 10@10" instead of raw bytes.
void PrintTo(const Fired& f, std::ostream* os) { *os << f.what << "@" << f.atMs; }

} // namespace

TEST(RunLoop, UnderTheVirtualClockTimersAndDelayedCallsFireInDeadlineOrderAtTheirTimes)
{
    fndtest::VirtualTime time;
    const int64_t start = time.nowMs();
    std::vector<Fired> fired;
    auto record = [&](std::string what) { fired.push_back({std::move(what), time.nowMs() - start}); };
    RunLoop& loop = RunLoop::main();

    // Scheduled out of order on purpose, 30 ms before 25 before 10, so that only sorting by
    // deadline gives the expected list.
    auto late = loop.scheduleTimer(0.030, false, [&](Timer&) { record("one-shot 30"); });
    auto repeating = loop.scheduleTimer(0.025, true, [&](Timer&) { record("every 25"); });
    loop.performAfter(0.010, [&] { record("after 10"); });
    // Equal deadlines keep the order they were scheduled in.
    loop.performAfter(0.030, [&] { record("after 30"); });
    loop.performAfter(0, [&] { record("next turn"); });
    // Asked for after the call with no delay, yet expected before it: posted work runs ahead of
    // timers due in the same turn.
    loop.post([&] { record("posted"); });

    // The end of the span counts as part of it, so the repeating timer fires at 100 as well.
    time.runMs(100);
    repeating->invalidate();
    time.runMs(100);

    EXPECT_EQ(fired, (std::vector<Fired>{{"posted", 0},
                                         {"next turn", 0},
                                         {"after 10", 10},
                                         {"every 25", 25},
                                         {"one-shot 30", 30},
                                         {"after 30", 30},
                                         {"every 25", 50},
                                         {"every 25", 75},
                                         {"every 25", 100}}));
    // A one-shot timer becomes invalid by firing, without anyone invalidating it.
    EXPECT_FALSE(late->isValid());
    EXPECT_EQ(time.nowMs() - start, 200);
}

TEST(RunLoop, ADelayOfZeroRunsOnTheNextTurnNeverInsideTheCallThatAsksForIt)
{
    fndtest::VirtualTime time;
    RunLoop& loop = RunLoop::main();
    std::vector<std::string> order;
    loop.performAfter(0, [&] {
        order.push_back("first");
        loop.performAfter(0, [&] { order.push_back("queued by first"); });
        loop.post([&] { order.push_back("posted by first"); });
        order.push_back("first done");
    });
    loop.runOnce(0);
    // Both calls queued from inside are due already, but they wait for the next turn, even though
    // this one had not ended.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "first done"}));
    loop.runOnce(0);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "first done", "posted by first", "queued by first"}));
}

TEST(RunLoop, InvalidatedTimersStayQuietEvenWhenDueInTheSameTurn)
{
    fndtest::VirtualTime time;
    RunLoop& loop = RunLoop::main();
    int victimFired = 0, selfStopping = 0;
    // Captured by reference while still empty; it is assigned before time moves, so the first
    // timer finds the real one.
    fnd::TimerRef victim;
    // Both are due at 10 ms; the first one fired takes the second with it.
    loop.scheduleTimer(0.010, false, [&](Timer&) { victim->invalidate(); });
    victim = loop.scheduleTimer(0.010, false, [&](Timer&) { ++victimFired; });
    // The returned timer is not kept, so the loop alone holds it. It fires at 5, 10 and 15 ms and
    // then ends itself.
    loop.scheduleTimer(0.005, true, [&](Timer& self) {
        if (++selfStopping == 3) self.invalidate();
    });
    auto never = loop.performAfter(0.001, [&] { ADD_FAILURE() << "an invalidated delayed call ran"; });
    never->invalidate();
    time.runMs(100);
    EXPECT_EQ(victimFired, 0);
    EXPECT_EQ(selfStopping, 3);
    EXPECT_FALSE(victim->isValid());
}

TEST(RunLoop, ARepeatingTimerThatFellBehindFiresOnceAndKeepsItsPhase)
{
    fndtest::VirtualTime time;
    RunLoop& loop = RunLoop::main();
    const int64_t start = time.nowMs();
    std::vector<int64_t> firedAt;
    auto timer = loop.scheduleTimer(0.010, true, [&](Timer&) { firedAt.push_back(time.nowMs() - start); });
    time.advanceMs(35);     // the loop was busy elsewhere for three and a half periods
    loop.runOnce(0);
    EXPECT_EQ(firedAt, (std::vector<int64_t>{35}));
    // The next firing is the first multiple of 10 after 35, so 40 and not 45. The firings missed
    // at 10, 20 and 30 are not made up for.
    EXPECT_EQ(timer->fireDateNs() / 1'000'000 - start, 40);
    time.runMs(10);
    EXPECT_EQ(firedAt, (std::vector<int64_t>{35, 40}));
    timer->invalidate();
}

TEST(RunLoop, FileDescriptorSourcesFireWhenReadableAndMayRemoveThemselves)
{
    int fds[2];
    // Non-blocking, so that a read without data returns at once instead of hanging the test.
    ASSERT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    RunLoop& loop = RunLoop::main();
    std::string received;
    // Has to exist before the callback that captures it, and gets its value before the loop can
    // call that callback.
    RunLoop::SourceId id = 0;
    id = loop.addFdSource(fds[0], POLLIN, [&](short revents) {
        EXPECT_TRUE(revents & POLLIN);
        char buffer[16];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) received.append(buffer, static_cast<size_t>(n));
        // Four bytes are reached with the second write, "ab" and then "cd", so the source goes
        // from inside its own callback.
        if (received.size() >= 4) loop.removeFdSource(id);
    });
    loop.runOnce(0);
    EXPECT_EQ(received, "");
    ASSERT_EQ(write(fds[1], "ab", 2), 2);
    loop.runOnce(1);
    EXPECT_EQ(received, "ab");
    ASSERT_EQ(write(fds[1], "cd", 2), 2);
    loop.runOnce(1);
    // These bytes stay in the pipe unread; a source still registered would append them.
    ASSERT_EQ(write(fds[1], "ef", 2), 2);
    loop.runOnce(0.01);
    EXPECT_EQ(received, "abcd");     // removed after the second read
    close(fds[0]);
    close(fds[1]);
}

TEST(RunLoop, InRealTimeTimersFireOnTimeWithinAFewMilliseconds)
{
    // A virtual clock left installed would make the measured times meaningless.
    ASSERT_EQ(fnd::Clock::installedVirtualClock(), nullptr);
    RunLoop& loop = RunLoop::main();
    struct Expectation {
        double delay;
        // The clock does not go below zero, so -1 can only mean that the timer has not fired.
        int64_t firedNs = -1;
        int64_t scheduledNs = 0;
    };
    // A machine busy running every test at once may keep this thread off the
    // processor now and then: the timers get three rounds to be on time in
    // one, while none may ever fire early. A loop that is late by design is
    // late in every round.
    double bestWorstLateMs = 1e9;
    for (int round = 0; round < 3 && bestWorstLateMs >= 15; ++round) {
        // The callbacks keep references to the elements, so the vector must not grow once they are
        // scheduled.
        std::vector<Expectation> timers{{0.020}, {0.005}, {0.050}, {0.035}};
        for (auto& t : timers) {
            t.scheduledNs = fnd::Clock::nowNs();
            loop.performAfter(t.delay, [&t] { t.firedNs = fnd::Clock::nowNs(); });
        }
        loop.runFor(0.080);
        loop.runFor(0.200);  // lets a timer held up by the machine fire before `timers` goes
        double worstLateMs = 0;
        for (const auto& t : timers) {
            ASSERT_GE(t.firedNs, 0) << "timer of " << t.delay << " s did not fire";
            // Lateness in milliseconds: a timer of 0.020 s that fires 21,500,000 ns after it was
            // scheduled is 1.5 late.
            double lateMs = static_cast<double>(t.firedNs - t.scheduledNs) / 1e6 - t.delay * 1000;
            EXPECT_GE(lateMs, 0) << "fired early";
            worstLateMs = std::max(worstLateMs, lateMs);
        }
        // Keeps the best round, each judged by its latest timer; a result under 15 also ends the
        // loop.
        bestWorstLateMs = std::min(bestWorstLateMs, worstLateMs);
    }
    // A few milliseconds, with room for a machine busy running every test at once.
    EXPECT_LT(bestWorstLateMs, 15);
}

TEST(RunLoop, StopEndsRunFromInsideACallback)
{
    RunLoop& loop = RunLoop::main();
    int turns = 0;
    loop.scheduleTimer(0.001, true, [&](Timer& self) {
        if (++turns == 3) {
            self.invalidate();
            loop.stop();
        }
    });
    // Returns only once the third firing has called stop, so a stop that had no effect would hang
    // here.
    loop.run();
    EXPECT_EQ(turns, 3);
}

TEST(Clock, ThirtyTwoBitMillisecondStampsCompareAcrossTheWrap)
{
    struct Case {
        uint32_t now, deadline;
        bool reached;
        int32_t between;
    };
    // The difference is taken in 32 bits and read as signed. 0xFFFFFFF0 lies 16 ms before the
    // wrap, so at 5 that deadline is 21 ms past, and with the two swapped it is 21 ms ahead.
    for (const Case& c : std::vector<Case>{{100, 50, true, -50},
                                           {50, 100, false, 50},
                                           {5, 0xFFFFFFF0u, true, -21},
                                           {0xFFFFFFF0u, 5, false, 21},
                                           {7, 7, true, 0}}) {
        EXPECT_EQ(fnd::MsReached(c.now, c.deadline), c.reached) << c.now << " vs " << c.deadline;
        EXPECT_EQ(fnd::MsBetween(c.now, c.deadline), c.between) << c.now << " vs " << c.deadline;
    }
}

TEST(Clock, CountsFromProcessStartAndFollowsAnInstalledVirtualClock)
{
    int64_t real = fnd::Clock::nowNs();
    EXPECT_GE(real, 0);
    EXPECT_LT(real, int64_t(3600) * 1'000'000'000) << "not counted from process start";
    {
        fndtest::VirtualTime time;
        int64_t before = fnd::Clock::nowMs();
        time.advanceMs(1500);
        EXPECT_EQ(fnd::Clock::nowMs() - before, 1500);
        time.clock().advanceTo(0);     // never backwards
        EXPECT_EQ(fnd::Clock::nowMs() - before, 1500);
    }
    // With the virtual clock gone at the end of the block, the real one is back and has not moved
    // behind its first reading.
    EXPECT_GE(fnd::Clock::nowNs(), real);
}

TEST(RunLoop, ACallbackThatThrowsLosesNoOtherTimerOrPostedWork)
{
    fndtest::VirtualTime time;
    RunLoop& loop = RunLoop::main();
    std::vector<std::string> ran;
    loop.post([] { throw std::runtime_error("posted"); });
    loop.post([&] { ran.push_back("posted after"); });
    loop.performAfter(0.010, [] { throw std::runtime_error("timer"); });
    loop.performAfter(0.010, [&] { ran.push_back("timer after"); });
    // The exception comes out of the turn itself, and the work queued behind it has to be done by
    // the end of the next one.
    EXPECT_THROW(loop.runOnce(0), std::runtime_error);
    loop.runOnce(0);
    EXPECT_EQ(ran, std::vector<std::string>{"posted after"});
    // Both timers are due at 10 ms. The first throws out of this call, and the second has to have
    // run once the following call is over.
    EXPECT_THROW(time.runMs(20), std::runtime_error);
    time.runMs(20);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted after", "timer after"}));
}
