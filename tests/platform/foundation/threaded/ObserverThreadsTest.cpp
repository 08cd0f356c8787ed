/*
 * Puts observers to work across threads. In one case three threads post without pause while the
 * main thread adds and removes an observer 300 times; in the other a worker changes an observed
 * value and the callback checks which thread it is on. Callbacks can run off the main thread, so
 * the counters they share with the test are atomic.
 */
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Posting on several threads while observers come and go: a removed observer
// is never running once its removal has returned, so its owner may be destroyed.
TEST(ObserverThreads, PostingWhileObserversComeAndGoIsSafe)
{
    fnd::NotificationCenter center;
    std::atomic<bool> stop{false};
    std::atomic<long> delivered{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < 3; ++t) {
        posters.emplace_back([&] {
            while (!stop) center.post("Tick", nullptr, fnd::Value(1));
        });
    }
    std::atomic<bool> removed{false};
    std::atomic<long> afterRemoval{0};
    for (int round = 0; round < 300; ++round) {
        removed = false;
        // Lives for one round and is captured by reference, so no callback may still be running
        // when the round ends.
        std::atomic<long> heard{0};
        fnd::ObserverToken token = center.addObserver("Tick", nullptr, [&](const fnd::Notification& n) {
            heard += n.userInfo.toInteger();
            if (removed) ++afterRemoval;
        });
        // Remove only once deliveries are flowing, so that removal meets them.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (heard == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        token.reset();
        // Set only after reset has returned, so a callback that sees it true ran too late.
        removed = true;
        delivered += heard;
    }
    stop = true;
    for (auto& p : posters) p.join();
    EXPECT_GE(delivered, 300);
    EXPECT_EQ(afterRemoval, 0);
}

namespace {
class Counter : public fnd::KeyValueObservable {
public:
    void set(int v) { setObserved(mValue, v, "value"); }

private:
    int mValue = 0;
};
} // namespace

TEST(ObserverThreads, KeyValueChangesArriveOnTheSettingThread)
{
    Counter counter;
    std::atomic<int> wrongThread{0}, heard{0};
    std::thread::id setter;
    std::atomic<bool> setterKnown{false};
    auto token = counter.addObserver("value", [&](const fnd::KeyValueChange&) {
        if (!setterKnown || std::this_thread::get_id() != setter) ++wrongThread;
        ++heard;
    });
    std::thread worker([&] {
        setter = std::this_thread::get_id();
        setterKnown = true;
        // The first call sets 0 over the initial 0 and still counts towards the 100 changes
        // expected below.
        for (int i = 0; i < 100; ++i) counter.set(i);
    });
    worker.join();
    EXPECT_EQ(heard, 100);
    EXPECT_EQ(wrongThread, 0);
}
