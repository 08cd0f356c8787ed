// The defaults written in the background: a synchronize with nothing new to
// write while a write is under way hears how that write goes (and writes
// nothing more), so that a failure is never answered with a success nobody
// wrote; a blocking synchronize waits for the writer alone, whatever the
// main thread is doing.

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A disk that is full, and slow to say so: each write waits until let go.
std::mutex gMutex;
std::condition_variable gChanged;
bool gWaiting = false, gLetGo = false;
int gTries = 0;

ssize_t SlowFullWrite(int, const void*, size_t)
{
    std::unique_lock lock(gMutex);
    ++gTries;
    gWaiting = true;
    gChanged.notify_all();
    gChanged.wait(lock, [] { return gLetGo; });
    errno = ENOSPC;
    return -1;
}

TEST(UserDefaultsInBackground, NothingNewToWriteHearsHowTheWriteUnderWayGoes)
{
    fndtest::TemporarySandbox sandbox;
    fnd::UserDefaults defaults(sandbox.preferences() + "/settings.plist");
    testing::internal::CaptureStderr();
    fnd::SetWriteFunctionForTesting(&SlowFullWrite);
    std::vector<std::string> heard;
    auto hear = [&](const std::string& error) {
        EXPECT_TRUE(fnd::RunLoop::isMainThread());
        heard.push_back(error);
    };
    defaults.setInteger("Size", 30);
    defaults.synchronizeInBackground(hear);
    {
        std::unique_lock lock(gMutex);
        ASSERT_TRUE(gChanged.wait_for(lock, std::chrono::seconds(20), [] { return gWaiting; }));
    }
    defaults.synchronizeInBackground(hear);   // nothing new since
    {
        std::lock_guard lock(gMutex);
        gLetGo = true;
    }
    gChanged.notify_all();
    // Told on the main loop (a drain would try the refused write once more).
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return heard.size() == 2; }, 20));
    fnd::SetWriteFunctionForTesting(nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NE(heard[0].find("No space left on device"), std::string::npos) << heard[0];
    EXPECT_EQ(heard[1], heard[0]);
    EXPECT_EQ(gTries, 1) << "nothing new is no second write";
    EXPECT_TRUE(defaults.synchronize()) << "the failed values are written again";
    EXPECT_EQ(fnd::UserDefaults(defaults.path()).integerForKey("Size"), 30);
}

TEST(UserDefaultsInBackground, ASynchronizeWaitsForTheWriterNotForTheMainLoop)
{
    fndtest::TemporarySandbox sandbox;
    fnd::UserDefaults defaults(sandbox.preferences() + "/settings.plist");
    defaults.setInteger("Size", 30);
    EXPECT_TRUE(defaults.synchronize()) << "on the main thread, where the writer's outcomes are told";
    bool written = false;
    defaults.setInteger("Size", 31);
    // The main thread turns no loop while it waits here.
    std::thread([&] { written = defaults.synchronize(); }).join();
    EXPECT_TRUE(written);
    EXPECT_EQ(fnd::UserDefaults(defaults.path()).integerForKey("Size"), 31);
}

} // namespace
