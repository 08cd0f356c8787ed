// The session manager is told of route changes on whatever thread notices
// them, and may go on the main thread meanwhile: a change still on its way
// is dropped, never delivered to a listener that has gone.

#include "engine/MyAudioSessionManager.h"
#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

struct CountingListener final : MyAudioSessionListener {
    int routeChanges = 0;
    void interruptionListenerMethod(uint32_t) override {}
    void propertyListenerMethod(uint32_t, const audio::RouteChange&) override { ++routeChanges; }
};

TEST(AudioSessionManagerThreaded, ARouteChangeFromAnotherThreadWhileTheManagerGoesIsDropped)
{
    for (int round = 0; round < 20; ++round) {
        CountingListener listener;
        auto manager = std::make_unique<MyAudioSessionManager>();
        manager->setListener(&listener);
        std::atomic<bool> go{true};
        std::thread notifier([&go] {
            while (go) audio::Session::shared().postRouteChange({audio::RouteChangeReason::OldDeviceUnavailable, "Speaker"});
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        manager.reset();
        go = false;
        notifier.join();
        // The main loop runs its posts in order: once this one has run, so has
        // every change the notifier posted.
        bool drained = false;
        fnd::RunLoop::main().post([&drained] { drained = true; });
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&drained] { return drained; }, 10));
        EXPECT_EQ(listener.routeChanges, 0) << "round " << round;
    }
}

}  // namespace
