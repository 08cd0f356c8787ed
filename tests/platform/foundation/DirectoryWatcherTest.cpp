/*
 * Checks that a directory watcher gathers file changes into single callbacks on the main loop, for
 * one folder or for a whole tree. The tests change files on disk, then run the loop and compare a
 * counter that the callback raises. Most of them call LaterChange::await() before comparing, which
 * is how they can assert that nothing was reported, or nothing more, without a fixed sleep. This
 * holds only while the tested watcher's quiet time is below the 0.25 seconds used there.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/DirectoryWatcher.h"
#include "platform/foundation/FileManager.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <memory>

using fnd::DirectoryWatcher;
using fnd::RunLoop;

namespace {

// A change made in a folder of its own, watched with a longer quiet time than
// any watcher tested here: once it is called back, so is every change the
// tested watcher saw before it (the loop fires its timers earliest first), and
// what the tested watcher has not called back by then it never will.
class LaterChange {
public:
    // The callback captures this, so the object has to stay where it was built for as long as it
    // watches.
    explicit LaterChange(const fndtest::TemporarySandbox& sandbox)
        : mFolder(Made(sandbox.home() + "/later")), mWatcher(mFolder, [this] { ++mSeen; }, RunLoop::main(), 0.25)
    {
    }
    // Makes the change and runs the main loop until it has been called back.
    ::testing::AssertionResult await()
    {
        // The count so far names the file and sets what to wait past: with mSeen at 2, the file is
        // "2" and the loop runs until mSeen is 3 or more. After a success the next call therefore
        // gets a new name, and so a real creation.
        const int seen = mSeen;
        std::ofstream(mFolder + "/" + std::to_string(seen)) << "x";
        if (RunLoop::main().runUntil([&] { return mSeen > seen; }, 10)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the later change was not called back";
    }

private:
    static std::string Made(const std::string& folder)
    {
        fnd::FileManager::createDirectory(folder, true);
        return folder;
    }

    std::string mFolder;
    int mSeen = 0;
    // Declared last, so that it starts after the folder is made and is destroyed before the
    // counter its callback raises.
    DirectoryWatcher mWatcher;
};

} // namespace

TEST(DirectoryWatcher, ABurstOfAHundredCreationsIsOneChangeSoonAfterTheLast)
{
    fndtest::TemporarySandbox sandbox;
    int changes = 0;
    int64_t changedNs = 0;
    DirectoryWatcher watcher(sandbox.documents(), [&] {
        ++changes;
        changedNs = fnd::Clock::nowNs();
        EXPECT_TRUE(RunLoop::isMainThread());
    });
    ASSERT_TRUE(watcher.isWatching()) << watcher.error();

    // One file every millisecond, made by the loop itself between its reads of inotify.
    int created = 0;
    int64_t lastNs = 0;
    RunLoop::main().scheduleTimer(0.001, true, [&](fnd::Timer& self) {
        std::ofstream(sandbox.documents() + "/song" + std::to_string(created) + ".mid") << "MThd";
        // Taken after the temporary stream has closed the file and before control goes back to the
        // loop, so it is no later than the moment the loop hears of this file.
        lastNs = fnd::Clock::nowNs();
        if (++created == 100) self.invalidate();
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return changes > 0; }, 10));
    ASSERT_TRUE(LaterChange(sandbox).await());     // and nothing more comes of the same burst

    EXPECT_EQ(created, 100);
    EXPECT_EQ(changes, 1);
    double afterLastMs = static_cast<double>(changedNs - lastNs) / 1e6;
    // The lower bound shows that the quiet time starts again with each file: counted from the
    // first one, the callback would come sooner after the last than this. Nanoseconds over 1e6 are
    // milliseconds, so a gap of 120,000,000 gives 120.
    EXPECT_GE(afterLastMs, DirectoryWatcher::kQuietSeconds * 1000);
    EXPECT_LT(afterLastMs, 200);
}

TEST(DirectoryWatcher, EachKindOfChangeIsReportedAndReadsInsideFilesAreNot)
{
    fndtest::TemporarySandbox sandbox;
    const std::string docs = sandbox.documents();
    // Both files are made before the watcher exists, so their creation is not counted in the first
    // step.
    std::string existing = sandbox.writeFile("Documents/existing.mid", "MThd");
    std::string outsider = sandbox.writeFile("elsewhere.mid", "MThd");
    int changes = 0;
    DirectoryWatcher watcher(docs, [&] { ++changes; }, RunLoop::main(), 0.02);
    ASSERT_TRUE(watcher.isWatching());
    LaterChange later(sandbox);

    struct Step {
        const char* what;
        std::function<void()> act;
        int expected;
    };
    // The order matters, as steps use what earlier ones left: "rename inside" takes the file of
    // "create", "move out" takes back the file of "move in", and "delete" removes the renamed one.
    // A rename inside the folder gives two inotify events, a name gone and a name come, but must
    // count once.
    const Step steps[] = {
        {"read a file", [&] { std::ifstream in(existing); std::string s; in >> s; }, 0},
        {"create", [&] { std::ofstream(docs + "/new.mid") << "x"; }, 1},
        {"rewrite", [&] { std::ofstream(existing, std::ios::app) << "more"; }, 1},
        {"rename inside", [&] { fnd::FileManager::moveItem(docs + "/new.mid", docs + "/renamed.mid"); }, 1},
        {"move in", [&] { fnd::FileManager::moveItem(outsider, docs + "/moved-in.mid"); }, 1},
        {"move out", [&] { fnd::FileManager::moveItem(docs + "/moved-in.mid", outsider); }, 1},
        {"delete", [&] { fnd::FileManager::removeItem(docs + "/renamed.mid"); }, 1},
        {"new folder", [&] { fnd::FileManager::createDirectory(docs + "/Folder", false); }, 1},
    };
    for (const Step& step : steps) {
        changes = 0;
        step.act();
        ASSERT_TRUE(later.await()) << step.what;
        EXPECT_EQ(changes, step.expected) << step.what;
    }
}

TEST(DirectoryWatcher, AnOverflowOfTheEventQueueStillCountsAsOneChange)
{
    std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
    long limit = 0;
    // The number of files below grows with the limit; at 100000 it is already 50011.
    if (!(limitFile >> limit) || limit <= 0 || limit > 100000) GTEST_SKIP() << "inotify queue limit unknown or too large";
    fndtest::TemporarySandbox sandbox;
    int changes = 0;
    DirectoryWatcher watcher(sandbox.documents(), [&] { ++changes; }, RunLoop::main(), 0.02);
    ASSERT_TRUE(watcher.isWatching());
    // Each file gives a creation and a finished write; the loop does not read meanwhile.
    for (long i = 0; i <= limit / 2 + 10; ++i) {
        // With a limit of 16384 the loop makes 8192 + 11 = 8203 files, which give 16406 events,
        // more than the queue holds.
        int fd = open((sandbox.documents() + "/f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    LaterChange later(sandbox);
    ASSERT_TRUE(later.await());
    EXPECT_EQ(changes, 1);
    std::ofstream(sandbox.documents() + "/after.mid") << "x";     // and it keeps watching
    ASSERT_TRUE(later.await());
    // The counter is not reset after the burst, so 2 means one callback for the single file made
    // since.
    EXPECT_EQ(changes, 2);
}

TEST(DirectoryWatcher, TheCallbackMayEndTheWatch)
{
    fndtest::TemporarySandbox sandbox;
    int changes = 0;
    std::unique_ptr<DirectoryWatcher> watcher;
    // The pointer is declared first so that the lambda can reach the owner of the watcher calling
    // it. reset() destroys that watcher in the middle of its own callback, so DirectoryWatcher
    // cannot count on its members once the call returns.
    watcher = std::make_unique<DirectoryWatcher>(sandbox.documents(), [&] {
        ++changes;
        watcher.reset();
    }, RunLoop::main(), 0.01);
    LaterChange later(sandbox);
    std::ofstream(sandbox.documents() + "/a.mid") << "x";
    ASSERT_TRUE(later.await());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(watcher);
    std::ofstream(sandbox.documents() + "/b.mid") << "x";
    ASSERT_TRUE(later.await());
    EXPECT_EQ(changes, 1);
}

TEST(DirectoryWatcher, AMissingFolderIsReportedNotWatched)
{
    fndtest::TemporarySandbox sandbox;
    DirectoryWatcher watcher(sandbox.home() + "/absent", [] {});
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_NE(watcher.error().find("absent"), std::string::npos) << watcher.error();
}

TEST(DirectoryWatcher, TheWholeTreeIsWatchedAsItGrowsAndShrinks)
{
    fndtest::TemporarySandbox sandbox;
    const std::string docs = sandbox.documents();
    fnd::FileManager::createDirectory(docs + "/Pop/Rock", true);
    fnd::FileManager::createDirectory(sandbox.home() + "/Elsewhere", true);
    // The link leads from inside the tree back to its top; a scan that followed it would go round
    // in a circle.
    ASSERT_EQ(symlink(docs.c_str(), (docs + "/Pop/loop").c_str()), 0);
    int changes = 0;
    DirectoryWatcher watcher(docs, [&] { ++changes; }, RunLoop::main(), 0.02, DirectoryWatcher::Scope::WholeTree);
    ASSERT_TRUE(watcher.isWatching()) << watcher.error();
    LaterChange later(sandbox);
    EXPECT_EQ(watcher.watchedFolderCount(), 3u) << "a link to a folder is not followed";

    struct Step {
        const char* what;
        std::function<void()> act;
        int expected;
    };
    // An inotify watch stays with a folder when it is renamed. The watches on a folder moved here
    // have to be dropped, or the later write in it would still be reported.
    const std::string away = sandbox.home() + "/Elsewhere/Moved";
    const Step steps[] = {
        {"a file deep down", [&] { std::ofstream(docs + "/Pop/Rock/song.mid") << "x"; }, 1},
        {"a new folder", [&] { fnd::FileManager::createDirectory(docs + "/Jazz", false); }, 1},
        {"a file in the new folder", [&] { std::ofstream(docs + "/Jazz/take.mid") << "x"; }, 1},
        {"a folder moved in with a folder inside",
         [&] {
             // Made outside the tree first, so that one rename brings in both folders. inotify
             // tells only of the top one, and the watcher has to find Deep by itself; the next
             // step writes there to prove it.
             fnd::FileManager::createDirectory(sandbox.home() + "/Elsewhere/In/Deep", true);
             fnd::FileManager::moveItem(sandbox.home() + "/Elsewhere/In", docs + "/In");
         },
         1},
        {"a file in the moved-in folder's folder", [&] { std::ofstream(docs + "/In/Deep/a.mid") << "x"; }, 1},
        {"the folder moved out", [&] { fnd::FileManager::moveItem(docs + "/In", away); }, 1},
        {"a file in the moved-out folder", [&] { std::ofstream(away + "/Deep/b.mid") << "x"; }, 0},
        {"a folder removed", [&] { fnd::FileManager::removeItem(docs + "/Pop"); }, 1},
    };
    for (const Step& step : steps) {
        changes = 0;
        step.act();
        ASSERT_TRUE(later.await()) << step.what;
        EXPECT_EQ(changes, step.expected) << step.what;
    }
    // Three folders at the start, plus Jazz, In and Deep makes six; moving In out takes two away,
    // and removing Pop takes Rock with it.
    EXPECT_EQ(watcher.watchedFolderCount(), 2u) << "Documents and Jazz";
}
