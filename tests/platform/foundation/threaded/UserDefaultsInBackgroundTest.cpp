// The defaults written in the background: a synchronize with nothing new to
// write while a write is under way hears how that write goes, so that a
// failure is never answered with a success nobody wrote.

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/UserDefaults.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A disk that is full, and slow to say so: each write waits until let go.
std::mutex gMutex;
std::condition_variable gChanged;
bool gWaiting = false, gLetGo = false;

ssize_t SlowFullWrite(int, const void*, size_t)
{
    std::unique_lock lock(gMutex);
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
    std::mutex heardMutex;
    std::vector<std::string> heard;
    auto hear = [&](const std::string& error) {
        std::lock_guard lock(heardMutex);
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
    fnd::BackgroundFileWriter::shared().finishPendingSaves();
    fnd::SetWriteFunctionForTesting(nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NE(heard[0].find("No space left on device"), std::string::npos) << heard[0];
    EXPECT_EQ(heard[1], heard[0]);
    EXPECT_TRUE(defaults.synchronize()) << "the failed values are written again";
    EXPECT_EQ(fnd::UserDefaults(defaults.path()).integerForKey("Size"), 30);
}

} // namespace
