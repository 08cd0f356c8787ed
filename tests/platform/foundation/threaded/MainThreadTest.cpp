/*
 * Checks how work crosses between threads: closures given to the main run loop or main queue run
 * on the main thread, and jobs on the global queue run away from it. Where a case needs the main
 * thread's help, it turns the loop with runUntil, whose condition reads state that the closures
 * change and whose last argument bounds the wait. The last case runs in a process of its own,
 * because it tests what happens to a waiting job while the program exits.
 */
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "support/foundation/NotificationRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <unistd.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using fnd::DispatchQueue;
using fnd::RunLoop;

TEST(MainThread, PostsFromManyThreadsAllArriveOnTheMainThreadInEachThreadsOrder)
{
    ASSERT_TRUE(RunLoop::isMainThread());
    constexpr int kThreads = 4, kPosts = 200;
    std::vector<std::vector<int>> seen(kThreads);     // touched on the main thread only
    std::atomic<int> offMain{0};
    // A plain int is enough: the posted closures and the wait's condition both use it on the main
    // thread.
    int arrived = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) {
                RunLoop::main().post([&, t, i] {
                    if (!RunLoop::isMainThread()) ++offMain;
                    seen[t].push_back(i);
                    ++arrived;
                });
            }
        });
    }
    bool done = RunLoop::main().runUntil([&] { return arrived == kThreads * kPosts; }, 10);
    // Joined before the assertion, since a failed ASSERT leaves the test at once and destroying a
    // joinable std::thread terminates the program.
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(done) << arrived << " of " << kThreads * kPosts << " arrived";
    EXPECT_EQ(offMain, 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), size_t(kPosts));
        // Threads may interleave freely, but each one's own posts must read 0, 1, 2 and so on up
        // to 199.
        for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
}

TEST(MainThread, ATimerScheduledFromAnotherThreadWakesTheSleepingLoop)
{
    std::atomic<bool> fired{false};
    std::thread other([&] {
        // Gives the main thread time to fall asleep in runUntil before the timer is added.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Stores the result of the thread check, so a timer that fired on the wrong thread would
        // leave the wait to time out.
        RunLoop::main().performAfter(0.010, [&] { fired = RunLoop::isMainThread(); });
    });
    // The loop sleeps with nothing scheduled; only the wake-up can end this early.
    bool done = RunLoop::main().runUntil([&] { return fired.load(); }, 5);
    other.join();
    EXPECT_TRUE(done);
}

TEST(MainThread, WaitingForTheMainQueueFromTheMainThreadRunsInlineWithoutDeadlock)
{
    bool ran = false;
    // Queuing the closure and blocking would never end here, because the thread that waits is the
    // one that has to run it.
    DispatchQueue::main().sync([&] { ran = true; });
    EXPECT_TRUE(ran);
    // The same through the notification centre, as screens post with "wait until done".
    fndtest::NotificationRecorder recorder("Inline");
    // No loop is turned before the count is read, so the delivery must have happened inside this
    // call.
    fnd::NotificationCenter::defaultCenter().postOnMainThread({"Inline", nullptr, {}}, true);
    EXPECT_EQ(recorder.count(), 1u);
}

TEST(MainThread, AWorkerWaitingForTheMainQueueResumesOnceTheMainLoopHasRunTheWork)
{
    fndtest::NotificationRecorder recorder("FromWorker");
    std::atomic<int> step{0};
    std::thread worker([&] {
        bool ranOnMain = false;
        DispatchQueue::main().sync([&] { ranOnMain = RunLoop::isMainThread(); });
        EXPECT_TRUE(ranOnMain);
        step = 1;
        fnd::NotificationCenter::defaultCenter().postOnMainThread({"FromWorker", nullptr, fnd::Value(7)}, true);
        step = 2;   // delivered by now: the wait covers the delivery
        EXPECT_EQ(recorder.count(), 1u);
        // Without the wait, step can reach 3 before this delivery, which is why the main thread's
        // condition also asks for a count of 2.
        fnd::NotificationCenter::defaultCenter().postOnMainThread({"FromWorker", nullptr, fnd::Value(8)}, false);
        step = 3;
    });
    // The loop has to turn before the join: the worker is blocked until the main thread runs its
    // closures, so joining first would deadlock.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return step == 3 && recorder.count() == 2; }, 10));
    worker.join();
    auto received = recorder.received();
    ASSERT_EQ(received.size(), 2u);
    for (const auto& r : received) EXPECT_EQ(r.thread, std::this_thread::get_id());
    EXPECT_EQ(received[0].notification.userInfo, fnd::Value(7));
    EXPECT_EQ(received[1].notification.userInfo, fnd::Value(8));
}

TEST(GlobalQueue, RunsWorkOffTheMainThreadAndSyncWaitsForIt)
{
    std::mutex mutex;
    std::map<std::thread::id, int> threads;
    constexpr int kJobs = 64;
    std::atomic<int> done{0};
    for (int i = 0; i < kJobs; ++i) {
        DispatchQueue::global().async([&] {
            {
                std::lock_guard lock(mutex);
                ++threads[std::this_thread::get_id()];
            }
            ++done;
        });
    }
    int value = 0;
    // Covers this one job only; the 64 queued above may still be running, hence the polling below,
    // for about 5 seconds at most.
    DispatchQueue::global().sync([&] { value = 42; });
    EXPECT_EQ(value, 42);
    for (int i = 0; i < 500 && done < kJobs; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(done, kJobs);
    std::lock_guard lock(mutex);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u) << "background work ran on the main thread";
}

TEST(GlobalQueue, DelayedWorkRunsOnAWorkerAfterTheDelay)
{
    std::atomic<bool> onWorker{false}, ran{false};
    auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point when;
    DispatchQueue::global().after(0.030, [&] {
        // Written before the atomic ran is set, so the main thread can read it once it has seen
        // ran as true.
        when = std::chrono::steady_clock::now();
        onWorker = !RunLoop::isMainThread();
        ran = true;
    });
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return ran.load(); }, 5));
    EXPECT_TRUE(onWorker);
    EXPECT_GE(when - start, std::chrono::milliseconds(30));
}

namespace {

std::atomic<bool> gJobStarted{false};
std::atomic<bool> gJobRan{false};

// Leaves the program while a pool job waits for the main loop.
[[noreturn]] void ExitWhileAJobWaitsForTheMainThread()
{
    // Registered before the pool is made, so it runs after the pool is destroyed.
    std::atexit([] { _exit(gJobRan ? 7 : 4); });
    // The job marks itself started and then blocks in sync, as the main thread is spinning and not
    // turning its loop.
    DispatchQueue::global().async([] {
        gJobStarted = true;
        DispatchQueue::main().sync([] {});
        gJobRan = true;    // only because the exiting main thread ran the work
    });
    while (!gJobStarted) std::this_thread::yield();
    // Handlers run in reverse order of registration, so the one registered first has the last word
    // and replaces 3 with 7 if the job finished, or 4 if it did not.
    std::exit(3);
}

} // namespace

TEST(GlobalQueue, AtExitAJobWaitingForTheMainThreadStillFinishes)
{
    // A fresh copy of this program, so that the pool is made and destroyed inside it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWhileAJobWaitsForTheMainThread(), ::testing::ExitedWithCode(7), "");
}
