// The program's launch and its way out: the start-up screen, the main screen
// with the screens it hosts, the device's screen flags, the long-lived
// objects and their wiring, and the settings saved on the way out.

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "library/FileInQueue.h"
#include "library/PlaylistStore.h"
#include "platform/cloud/WebDavSession.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Window.h"
#include "player/PlayerViewController.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "support/foundation/FailingIo.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/shell/ShellFixture.h"
#include "util/DeviceTests.h"

#include <fstream>

namespace {

// Starts the program in a sandbox and checks what the launch builds, what keeps running afterwards
// and what the ending undoes. The tests act on the delegate, the engine or the stored defaults,
// then read the outcome from globals, views or a count of notifications. Delayed work needs
// time.runMs to move time on, and views need ui().settle() before they are looked at. Files are
// written in the background, so a test waits for the writer before it reads one back.
class LaunchTest : public shelltest::ShellFixture {};

TEST_F(LaunchTest, TheStartupScreenGivesWayToTheMainScreen)
{
    launchToStartupScreen();
    EXPECT_EQ(delegate->window()->rootViewController()->className(), "StartupViewController");
    EXPECT_NE(ui().findByTitle("Please wait while collecting\nfiles..."), nullptr);
    // This check has to come before time moves on: the same getter gives a model after the 150 ms
    // below.
    EXPECT_EQ(delegate->filesDataModel(), nullptr) << "the folder is read once the waiting screen shows";
    time.runMs(150);
    ui().settle();
    ASSERT_EQ(delegate->window()->rootViewController(), delegate->viewController());
    EXPECT_EQ(ui().findByTitle("Please wait while collecting\nfiles..."), nullptr);
    EXPECT_NE(delegate->filesDataModel(), nullptr);
    EXPECT_EQ(delegate->searchFilesDataModel(), nullptr);
    EXPECT_EQ(delegate->mySynthEngine()->playViewDelegate(), &player());
    ASSERT_NE(gFileInQueue, nullptr);
    // The list is saved in the background, so its file is looked for after the pending saves are
    // done.
    WaitForPlaylistSaves();
    std::ifstream list(sandbox.preferences() + "/AllPlayLists.plist");
    EXPECT_TRUE(list.good()) << "Recently Played exists from the first launch";
}

TEST_F(LaunchTest, TheDeviceDecidesTheScreenFlags)
{
    struct Case {
        const char* device;
        bool statusBarInPortrait;
        uint8_t tall, taller;
        int displayBPMKey;   // after a saved 3
        int topHeight;
        float controlWidth;
        bool momentary;
    } cases[] = {
        {"ipad", true, 0, 0, 3, 70, 460, true},
        {"iphone", false, 0, 0, 3, 70, 280, false},
        {"iphone5", true, 0, 0, 0, 70, 280, false},   // no room for tempo and key on the 4-inch rows
        {"iphone6", true, 1, 0, 3, 90, 280, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // Stored again for every device and before its launch, since the launch reads it. The
        // iphone5 row ends with 0 in the global, and the iphone6 row after it must start from 3
        // again.
        fnd::UserDefaults::standard().setInteger("DisplayBPMKeySignature", 3);
        launch(c.device);
        EXPECT_EQ(gShowStatusBarInPortrait, c.statusBarInPortrait);
        EXPECT_EQ(gTallPhoneScreen, c.tall);
        EXPECT_EQ(gTallerPhoneScreen, c.taller);
        EXPECT_EQ(gDisplayBPMKeySignature, c.displayBPMKey);
        EXPECT_EQ(mainScreen().topViewHeigh(), c.topHeight);
        EXPECT_EQ(mainScreen().bottomSegmentedControl()->frame().width(), c.controlWidth);
        EXPECT_EQ(mainScreen().bottomSegmentedControl()->isMomentary(), c.momentary);
        EXPECT_EQ(frontMiddleTag(), kFilesViewTag);
    }
}

TEST_F(LaunchTest, TheIdleTimerFollowsAllowSleeping)
{
    // Set before the launch, which reads it: sleeping not allowed means the idle timer is
    // disabled.
    fnd::UserDefaults::standard().setBool("AllowSleeping", false);
    launch();
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());
}

TEST_F(LaunchTest, AChangeInDocumentsIsAnnouncedOnce)
{
    launch();
    fndtest::NotificationRecorder fired("ORV_kqueueFired");
    sandbox.writeFile("Documents/new.mid", "x");
    sandbox.writeFile("Documents/other.mid", "y");
    // Both files are written before time moves on, so the two changes merge into one announcement.
    time.runMs(300);
    EXPECT_EQ(fired.count(), 1u);
}

// Counts changes of the selection style, which is how the blinking reaches a table, and ignores
// every other request.
struct BlinkTable final : QueuedRowTable {
    int styleChanges = 0;
    void deselectRow(IndexPath, bool) override {}
    void deselectSelectedRows(bool) override {}
    void selectRow(IndexPath, bool) override {}
    void setCellSelectionStyle(IndexPath, CellSelectionStyle) override { ++styleChanges; }
    void setCellHighlighted(IndexPath, bool) override {}
};

// Answers false to every request for a song, so the queue gets nothing loaded while the blinking
// is counted.
struct NoOwner final : MySynthEnginePlaylistOwnerDelegate {
    bool selectNewMIDIFileAtIndexPath(IndexPath) override { return false; }
    bool randomlyLoadMidiFile() override { return false; }
    bool loadNextMidiFile() override { return false; }
    bool loadPrevioustMidiFile() override { return false; }
};

TEST_F(LaunchTest, TheQueuedRowBlinksUntilTheProgramEnds)
{
    launch();
    BlinkTable table;
    NoOwner owner;
    gFileInQueue->setAll(IndexPath{0, 2}, &table, &owner);
    // Changes fall at 0.4, 0.8 and 1.2 s, so 1250 ms takes in three and stops well before the
    // fourth at 1.6 s.
    time.runMs(1250);
    EXPECT_EQ(table.styleChanges, 3) << "one change every 0.4 s";
    terminate();
    // A timer still running would add two changes in this second, at 1.6 and 2.0 s, and the count
    // would reach 5.
    time.runMs(1000);
    EXPECT_EQ(table.styleChanges, 3);
    EXPECT_EQ(delegate->docWatcher(), nullptr);
    // The table and the owner are locals passed by pointer, so the queue has to let go of them
    // before they go out of scope.
    gFileInQueue->nilifyAll();
}

TEST_F(LaunchTest, ResigningActiveAndTerminatingSaveTheSettings)
{
    launch();
    auto& app = ui::Application::shared();
    gTableViewFontSize = 27;
    delegate->willResignActive(app);
    fnd::BackgroundFileWriter::shared().drain();
    // A new defaults object on the same path reads the file itself; the shared one would give the
    // value from memory even if nothing had been written.
    EXPECT_EQ(fnd::UserDefaults(fnd::UserDefaults::standard().path()).integerForKey("TableViewFontSize"), 27);
    gSplitScreenMode = true;
    terminate();   // the program may end on return: the save has landed
    EXPECT_TRUE(fnd::UserDefaults(fnd::UserDefaults::standard().path()).boolForKey("SplitScreenMode"));
}

TEST_F(LaunchTest, SettingsThatCannotBeWrittenAreToldOnScreenWithTheReason)
{
    launch();
    // The full disk is the settings' alone: the playlists the launch made land first.
    fnd::BackgroundFileWriter::shared().drain();
    // What the failing saves print is caught and dropped, which keeps it out of the test's output.
    testing::internal::CaptureStderr();
    fnd::SetWriteFunctionForTesting(&fndtest::DiskFullWrite);
    gTableViewFontSize = 29;
    NoteSettingsChanged();
    // A noted change is saved after a delay, so time has to pass before the writer has anything to
    // drain.
    time.runMs(600);
    fnd::BackgroundFileWriter::shared().drain();
    // A second failing save with a new value: it must not bring a second alert, which the last
    // check shows after a single OK.
    gTableViewFontSize = 30;
    NoteSettingsChanged();
    time.runMs(600);
    fnd::BackgroundFileWriter::shared().drain();
    // Put back before the alert is handled, so that later writes succeed again.
    fnd::SetWriteFunctionForTesting(nullptr);
    testing::internal::GetCapturedStderr();
    ui().settle();
    ASSERT_NE(ui().findByTitle("The settings could not be saved."), nullptr);
    EXPECT_NE(ui().findAll([](const ui::View& v) { return v.accessibilityTitle().find("No space left on device") != std::string::npos; }).size(),
              0u) << "the reason is told";
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    ui().settle();
    EXPECT_EQ(ui().findByTitle("The settings could not be saved."), nullptr) << "told once";
}

TEST_F(LaunchTest, TheEnginesAlertsAndCountDownShowOverTheMainScreen)
{
    launch();
    MySynthEngine& engine = *delegate->mySynthEngine();
    // The four bytes are just the opening tag of a MIDI header, with no length or data after it,
    // so the load has to fail.
    EXPECT_FALSE(engine.loadMidiFile(sandbox.writeFile("Documents/broken.mid", "MThd"), nullptr));
    ui().settle();
    EXPECT_NE(ui().findByTitle("Failed to load file."), nullptr);
    ASSERT_TRUE(ui().pressAlertButton("OK"));

    const std::string song = writeSongOutside("count.mid", 40);
    ASSERT_TRUE(engine.loadMidiFile(song, nullptr));
    // Set before pauseContinue, which then starts the count-down in place of the playback.
    engine.setDelayBeforePlaybackSec(2);
    engine.pauseContinue();
    ui().settle();
    EXPECT_NE(ui().findByTitle("Delay playback."), nullptr);
    EXPECT_FALSE(engine.isPlaying());
    // The 2 s delay has run out by now, with 600 ms to spare for the playback to start and the
    // alert to go.
    time.runMs(2600);
    ui().settle();
    EXPECT_EQ(ui().findByTitle("Delay playback."), nullptr);
    EXPECT_TRUE(engine.isPlaying());
    engine.stop();
}

TEST_F(LaunchTest, TheCloudStorageSessionIsSharedForTheWholeRun)
{
    launch();
    auto session = cloud::WebDavSession::sharedSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->delegate(), delegate.get());
    EXPECT_EQ(cloud::WebDavSession::networkRequestDelegate(), delegate.get());
    fndtest::NotificationRecorder signIn("DropBoxHandleOpenURL");
    delegate->sessionDidEndSignIn(*session);
    EXPECT_EQ(signIn.count(), 1u);

    // The network indicator shows while any request runs.
    auto& bar = ui::StatusBar::shared();
    delegate->networkRequestStarted();
    delegate->networkRequestStarted();
    // Two starts and one stop leave 2 - 1 = 1 request running, so the indicator must stay on. A
    // plain on/off flag would fail here.
    delegate->networkRequestStopped();
    EXPECT_TRUE(bar.networkActivityIndicatorVisible());
    delegate->networkRequestStopped();
    EXPECT_FALSE(bar.networkActivityIndicatorVisible());
    // One stop more than there were starts. If the count fell to -1, the next start would bring it
    // to 0 and that request would go uncounted.
    delegate->networkRequestStopped();
    EXPECT_EQ(delegate->runningNetworkRequests(), 0) << "never below none";

    // The delegate serves both the session and the network requests, so the ending has to clear
    // both shared pointers before the delegate goes away.
    terminate();
    EXPECT_EQ(cloud::WebDavSession::sharedSession(), nullptr);
    EXPECT_EQ(cloud::WebDavSession::networkRequestDelegate(), nullptr);
}

} // namespace
