// Documents changed by other programs (real copies by `cp`, seen through
// inotify) and by the browser itself, and files moved with the move picker:
// the lists follow once the tree has settled, one rescan per change, and
// never a second one for a change of the program's own.

#include "BrowserFixture.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "library/FilesViewController.h"
#include "library/MoveFilesViewController.h"
#include "library/ORVFilesDataModel.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "support/foundation/NotificationRecorder.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>

// POSIX leaves this declaration to the program. Handing it to the child gives it the same
// environment as the test.
extern char** environ;

namespace browsertest {
namespace {

using Strings = std::vector<std::string>;

// Another program changing Documents: runs it to its end.
int RunProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    // The pointers borrow from args, which outlives the call. The cast is there because
    // posix_spawnp takes non-const char pointers, though it does not change the strings.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp looks the program up in PATH and returns an error number rather than setting
    // errno, so anything but 0 means it never started.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // Blocks until the child has ended, so its files are complete on disk before the test moves
    // its own clock on.
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and also gives -1, so a check for 0 fails for it
    // as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every test starts with a.mid and Pop/b.mid on a launched device. Changes are made on disk or
// through the UI, the clock is moved on with time.runMs(), and the recorded update notices are
// then counted per model.
class FolderWatchTest : public BrowserFixture {
protected:
    // The recorder listens from construction, so it also holds notices from the launch; tests call
    // forgetRescans() before the change they measure. Display type 0 keeps rows under their file
    // names, which listed() relies on.
    FolderWatchTest() : mUpdates(kFilesDataModelUpdatedNotification) { gFileDisplayType = 0; }
    void SetUp() override
    {
        song("a.mid");
        song("Pop/b.mid");
        launchOnDevice();
    }
    // The rescans of a model since the last call.
    size_t rescans(const ORVFilesDataModel& model)
    {
        // Counting clears nothing: asking twice gives the same total until forgetRescans() empties
        // the recorder. Comparing the sender's address keeps the models of different folders
        // apart.
        size_t n = 0;
        for (const auto& r : mUpdates.received())
            if (r.notification.object == &model) ++n;
        return n;
    }
    void forgetRescans() { mUpdates.clear(); }
    bool listed(const std::string& name) const
    {
        const Strings all = rows();
        // The first two characters of a row are a prefix and are cut off before comparing. Folders
        // keep their trailing slash, so Jazz is looked up as "Jazz/".
        return std::any_of(all.begin(), all.end(), [&](const std::string& row) { return row.substr(2) == name; });
    }
    ORVFilesDataModel& documentsModel() const { return *delegate->filesDataModel(); }
    fndtest::NotificationRecorder mUpdates;
};

TEST_P(FolderWatchTest, FilesCopiedInByAnotherProgramShowWithinTheWait)
{
    ASSERT_TRUE(tapRow("Pop"));
    FilesViewController& pop = top();
    forgetRescans();
    const std::string outsideSong = writeSongOutside("copied.mid");
    ASSERT_EQ(RunProgram({"cp", outsideSong, docs("new.mid")}), 0);
    ASSERT_EQ(RunProgram({"cp", outsideSong, docs("Pop/fresh.mid")}), 0);
    // Together with the next step this brackets the wait: nothing after 4.9 s, the new file listed
    // by 5.4 s.
    time.runMs(4900);
    EXPECT_FALSE(listed("fresh.mid")) << "the tree may still be changing";
    time.runMs(500);
    EXPECT_TRUE(listed("fresh.mid")) << "a subfolder's list follows too";
    // Read while Pop's browser is still on the stack, since the reference to it may not outlive
    // the pop below.
    EXPECT_EQ(rescans(*pop.filesDataModel()), 1u);
    EXPECT_EQ(rescans(documentsModel()), 1u);
    mainScreen().filesNavigationController()->popViewController(false);
    ui().settle();
    EXPECT_TRUE(listed("new.mid"));
}

TEST_P(FolderWatchTest, TheRescansCoverGoesAlsoWhenItsBrowserGoesFirst)
{
    ASSERT_TRUE(tapRow("Pop"));
    // A weak pointer, so the test does not keep the browser alive itself and can prove below that
    // it is really gone.
    std::weak_ptr<ui::ViewController> pop = top().weak_from_this();
    ASSERT_EQ(RunProgram({"cp", writeSongOutside("copied.mid"), docs("Pop/fresh.mid")}), 0);
    // Steps of 10 ms stop the clock as soon as the cover appears. A coarse step could run past the
    // rescan and miss the moment being tested.
    for (int ms = 0; ms < 8000 && !ui().findByClass("MyBlockedActivityView"); ms += 10) time.runMs(10);
    ASSERT_TRUE(ui().findByClass("MyBlockedActivityView")) << "the rescan covers the main screen";
    // Back to the list before the rescan under the cover has run.
    mainScreen().filesNavigationController()->popViewController(false);
    ui().settle();
    ASSERT_TRUE(pop.expired());
    time.runMs(500);
    EXPECT_FALSE(ui().findByClass("MyBlockedActivityView"));
    EXPECT_TRUE(mainScreen().view()->isUserInteractionEnabled()) << "the main screen takes input again";
    ASSERT_TRUE(tapRow("Pop")) << "and a tap reaches the list";
    EXPECT_EQ(top().title(), "Pop");
}

TEST_P(FolderWatchTest, FiveHundredFilesCopiedAtOnceGiveOneRescan)
{
    // With -t the target folder comes first, so all 500 sources can follow as arguments of a
    // single cp.
    std::vector<std::string> copy{"cp", "-t", docs()};
    const std::string one = writeSongOutside("one.mid");
    for (int i = 0; i < 500; ++i) {
        const std::string path = outside() + "/many" + std::to_string(i) + ".mid";
        fnd::FileManager::copyItem(one, path);
        copy.push_back(path);
    }
    forgetRescans();
    ASSERT_EQ(RunProgram(copy), 0);
    time.runMs(20000);
    EXPECT_EQ(rescans(documentsModel()), 1u);
    // The 500 copies plus a.mid and the folder Pop.
    EXPECT_EQ(rows().size(), 502u);
}

TEST_P(FolderWatchTest, AFileStillGrowingIsWaitedForUntilItsSizeSettles)
{
    const std::string path = docs("growing.mid");
    // The stream stays open until the test ends, so no close tells the watch that the file is
    // complete; its size is the sign.
    std::ofstream out(path, std::ios::binary);
    out << "MThd" << std::flush;
    forgetRescans();
    for (int second = 0; second < 12; ++second) {
        // The copy goes on for 8 s, a block every other second.
        if (second < 8 && second % 2 == 0) out << std::string(1000, '\0') << std::flush;
        time.runMs(1000);
        // The last block is written at 6 s; no rescan may be seen up to 10 s, and exactly one must
        // have come by 12 s.
        if (second < 10) {
            EXPECT_EQ(rescans(documentsModel()), 0u) << second;
        }
    }
    EXPECT_EQ(rescans(documentsModel()), 1u) << "once two looks 3 s apart agree";
}

TEST_P(FolderWatchTest, TheBrowsersOwnChangesAreRescannedOnceAndNeverAgain)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        size_t rescans;
    };
    const bool pad = ui::Device::current().isPad();
    // The steps build on each other and must stay in this order: the sequence name is given to the
    // renamed.mid that the first step made.
    const Step steps[] = {
        {"rename",
         [&] {
             ASSERT_TRUE(pressBarItem("Edit"));
             ASSERT_TRUE(tapRow("a.mid"));
             ASSERT_TRUE(answerAlert("renamed", "OK"));
         },
         1},
        {"new folder",
         [&] {
             ASSERT_TRUE(pressBarItem(pad ? "New Folder" : "Folder"));
             ASSERT_TRUE(answerAlert("Jazz", "OK"));
         },
         1},
        {"sequence name",
         [&] {
             // With display type 1 the edit changes the sequence name inside the file instead of
             // the file name. A song without one still shows its file name, so the row can be
             // tapped as renamed.mid.
             gFileDisplayType = 1;
             ASSERT_TRUE(pressBarItem("Edit"));
             ASSERT_TRUE(tapRow("renamed.mid"));
             ASSERT_TRUE(answerAlert("Named", "OK"));
             ASSERT_TRUE(pressBarItem("Done"));
             gFileDisplayType = 0;
         },
         1},
        {"an opened song", [&] { ASSERT_TRUE(ui::Application::shared().openFile(writeSongOutside("given.mid"))); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        forgetRescans();
        step.act();
        // 300 ms is far below the watch's wait of about 5 s, so a rescan seen here comes from the
        // action itself. The 15 s that follow give the watch ample time to add a second one.
        time.runMs(300);
        EXPECT_EQ(rescans(documentsModel()), step.rescans);
        time.runMs(15000);
        EXPECT_EQ(rescans(documentsModel()), step.rescans) << "the watch takes no own change for someone else's";
    }
    EXPECT_TRUE(listed("Jazz/"));
    EXPECT_TRUE(listed("given.mid"));
    // And the next change of someone else's is still seen.
    forgetRescans();
    ASSERT_EQ(RunProgram({"cp", writeSongOutside("later.mid"), docs("later.mid")}), 0);
    time.runMs(6000);
    EXPECT_EQ(rescans(documentsModel()), 1u);
    EXPECT_TRUE(listed("later.mid"));
}

TEST_P(FolderWatchTest, AChangeWhileSearchingIsToldOnceAndRescansNothing)
{
    ASSERT_TRUE(pressBarItem("Search"));
    forgetRescans();
    const std::string outsideSong = writeSongOutside("x.mid");
    ASSERT_EQ(RunProgram({"cp", outsideSong, docs("one.mid")}), 0);
    time.runMs(5500);
    EXPECT_EQ(alert(), "Cannot update the file content while searching.|Avoid being in search mode while adding or deleting files.");
    // A second change while the first alert is still up, to see whether another alert is stacked
    // on it.
    ASSERT_EQ(RunProgram({"cp", outsideSong, docs("two.mid")}), 0);
    time.runMs(5500);
    EXPECT_EQ(ui().findAll([](const ui::View& v) { return v.accessibilityTitle() == "Cannot update the file content while searching."; }).size(), 1u)
        << "one alert until it is answered";
    EXPECT_EQ(rescans(documentsModel()), 0u);
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    EXPECT_EQ(alert(), "");
}

TEST_P(FolderWatchTest, AMoveOntoATakenNameIsCountedAndTheRestMoves)
{
    song("b.mid");
    // SetUp() has already launched the app, so b.mid is new to the list. Asking for the rescan
    // shows it at once instead of after the watch's wait.
    fnd::NotificationCenter::defaultCenter().post(kRescanFilesNotification, nullptr);
    ui().settle();
    const bool pad = ui::Device::current().isPad();
    ASSERT_TRUE(pressBarItem("Edit"));
    ASSERT_TRUE(pressBarItem(pad ? "Move Songs" : "Move"));
    EXPECT_EQ(mainScreen().filesNavigationController()->topViewController()->title(), "Select Items to Move");
    mainScreen().filesNavigationController()->popViewController(false);
    ui().settle();
    // The pending files are asked of the class, not of one picker, so they outlast the picker's
    // screen; leaving with nothing ticked must therefore leave none behind.
    EXPECT_FALSE(MoveFilesViewController::haveFilesToMove()) << "nothing ticked, nothing pending";

    ASSERT_TRUE(pressBarItem("Edit"));
    ASSERT_TRUE(pressBarItem(pad ? "Move Songs" : "Move"));
    auto picker = mainScreen().filesNavigationController()->topViewController();
    ui().settle();
    EXPECT_EQ(uitest::UiDriver::rightBarTitlesFromEdge(picker->navigationItem()),
              pad ? (Strings{"Done", "Deselect All", "Select All"}) : (Strings{"Deselect All", "Select All"}));
    auto* table = static_cast<MoveFilesViewController&>(*picker).tableView();
    // The rows are found among the visible cells, and a tap on the content view ticks them.
    for (const char* name : {"a.mid", "b.mid"})
        for (const auto& c : table->visibleCells())
            if (c->accessibilityTitle() == name) ui().tapView(c->contentView());
    // Leaving the picker is what turns the ticked rows into a pending move, which the browser then
    // offers as Move Here.
    mainScreen().filesNavigationController()->popViewController(false);
    ui().settle();
    ASSERT_TRUE(MoveFilesViewController::haveFilesToMove());
    EXPECT_FALSE(barItem("Move Here")->isEnabled()) << "not into the folder they are in";
    EXPECT_EQ(uitest::UiDriver::rightBarTitlesFromEdge(top().navigationItem()),
              pad ? (Strings{"Cancel", "New Folder", "Move Here"}) : (Strings{"Cancel", "Folder", "Move Here"}));

    // Pop has held a b.mid since SetUp(), so of the two pending files a.mid can move and b.mid is
    // blocked: 1 out of 2.
    ASSERT_TRUE(tapRow("Pop"));
    ASSERT_TRUE(barItem("Move Here")->isEnabled());
    forgetRescans();
    ASSERT_TRUE(pressBarItem("Move Here"));
    EXPECT_EQ(alert(), "Move Error|Failed to move 1 out of 2 file(s) or folder(s)");
    ui().pressAlertButton("OK");
    EXPECT_TRUE(fnd::FileManager::fileExists(docs("Pop/a.mid")));
    EXPECT_TRUE(fnd::FileManager::fileExists(docs("b.mid"))) << "the item in the way keeps its place, and so does this";
    // The pending list is emptied even though one item failed, so the blocked file is not offered
    // again.
    EXPECT_FALSE(MoveFilesViewController::haveFilesToMove());
    EXPECT_EQ(barItem("Move Here"), nullptr);
    EXPECT_EQ(rescans(documentsModel()), 1u);
    time.runMs(15000);
    EXPECT_EQ(rescans(documentsModel()), 1u);
    // A move out of Documents is one burst of changes: nothing is left over
    // to swallow the next change of someone else's.
    ASSERT_EQ(RunProgram({"cp", writeSongOutside("next.mid"), docs("next.mid")}), 0);
    time.runMs(6000);
    // The count was not cleared after the move: one rescan is the move's own, the second belongs
    // to next.mid.
    EXPECT_EQ(rescans(documentsModel()), 2u);
}

// GoogleTest runs TEST_P bodies just for the parameters a suite is instantiated with; here these
// are the devices, which is why some tests pick button names by isPad().
ORV_BROWSER_DEVICES(FolderWatchTest);

} // namespace
} // namespace browsertest
