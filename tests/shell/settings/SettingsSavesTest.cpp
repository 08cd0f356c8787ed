// The settings reach the disk off the main thread: a slider dragged for
// seconds costs the thread that draws no write at all, a slow disk gathers
// the saves waiting for it into the newest, and the last change always lands.

#include "shell/SettingsStore.h"

#include "engine/EngineSettings.h"
#include "engine/PlayerState.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RunLoop.h"
#include "shell/AppSettings.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/foundation/VirtualTime.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// The writes of the preferences file, by the thread that made them; off the
// main thread a write can be held until the test lets it go, as a slow disk would.
struct Writes {
    std::atomic<int> onMainThread{0};
    std::atomic<int> elsewhere{0};
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool held = false;   // a write is waiting at the gate
};
Writes gWrites;

ssize_t RecordingWrite(int fd, const void* bytes, size_t size)
{
    if (fnd::RunLoop::isMainThread()) {
        ++gWrites.onMainThread;
    } else {
        std::unique_lock lock(gWrites.mutex);
        if (gWrites.holding) {
            gWrites.held = true;
            gWrites.changed.notify_all();
            gWrites.changed.wait(lock, [] { return !gWrites.holding; });
            gWrites.held = false;
        }
        ++gWrites.elsewhere;
    }
    return ::write(fd, bytes, size);
}

class SettingsSavesTest : public ::testing::Test {
protected:
    SettingsSavesTest()
    {
        GetPlayerState();
        fnd::SetWriteFunctionForTesting(&RecordingWrite);
        store.registerDefaults({});
        store.loadDefaults();
        gWrites.onMainThread = 0;
        gWrites.elsewhere = 0;
    }
    ~SettingsSavesTest() override
    {
        {
            std::lock_guard lock(gWrites.mutex);
            gWrites.holding = false;
        }
        gWrites.changed.notify_all();
        store.finishSaving();
        fnd::SetWriteFunctionForTesting(nullptr);
        gTableViewFontSize = mFontSize;
    }
    int64_t savedFontSize() const { return fnd::UserDefaults(defaults.path()).integerForKey("TableViewFontSize"); }

    fndtest::TemporarySandbox sandbox;
    const int32_t mFontSize = gTableViewFontSize;
    fnd::UserDefaults defaults{sandbox.preferences() + "/org.orvanta.Orvanta.plist"};
    SettingsStore store{defaults, nullptr};
};

TEST_F(SettingsSavesTest, ADraggedSliderIsSavedOffTheMainThreadAtMostTwiceASecond)
{
    fndtest::VirtualTime time;
    store.saveSoonAfterChanges();
    for (int step = 0; step < 40; ++step) {   // two seconds of dragging
        gTableViewFontSize = 10 + step;
        NoteSettingsChanged();
        time.runMs(50);
    }
    time.runMs(static_cast<int64_t>(SettingsStore::kSaveDelaySeconds * 1000));
    ASSERT_TRUE(store.finishSaving());
    EXPECT_EQ(gWrites.onMainThread.load(), 0) << "the thread that draws never waits for the disk";
    EXPECT_GE(gWrites.elsewhere.load(), 1);
    EXPECT_LE(gWrites.elsewhere.load(), 5) << "a write per half second of dragging, and the last";
    EXPECT_EQ(savedFontSize(), 49) << "within half a second of the last change";
}

TEST_F(SettingsSavesTest, SavesWaitingForASlowDiskGoAsTheNewestOnly)
{
    {
        std::lock_guard lock(gWrites.mutex);
        gWrites.holding = true;
    }
    gTableViewFontSize = 20;
    store.saveDefaults();
    {
        std::unique_lock lock(gWrites.mutex);
        ASSERT_TRUE(gWrites.changed.wait_for(lock, std::chrono::seconds(20), [] { return gWrites.held; }))
            << "the first save is being written";
    }
    for (int32_t size = 21; size <= 25; ++size) {   // each returns while the disk is still busy
        gTableViewFontSize = size;
        store.saveDefaults();
    }
    {
        std::lock_guard lock(gWrites.mutex);
        gWrites.holding = false;
    }
    gWrites.changed.notify_all();
    ASSERT_TRUE(store.finishSaving());
    EXPECT_EQ(gWrites.elsewhere.load(), 2) << "the one under way, then the newest of those that waited";
    EXPECT_EQ(gWrites.onMainThread.load(), 0);
    EXPECT_EQ(savedFontSize(), 25);
}

} // namespace
