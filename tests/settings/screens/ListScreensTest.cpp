// The single-choice option screens, opened from the Settings screen of the
// running program: a tap stores the row's value at once, what follows the
// change happens, and the value reaches the saved preferences.

#include "SettingsFixture.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/Transport.h"
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/SegmentedControl.h"
#include "player/PlayerViewController.h"
#include "settings/SingleChoiceLists.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "support/foundation/NotificationRecorder.h"
#include "widgets/ORVTableViewControllerWithBlockedActivityView.h"
#include "widgets/WebViewController.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A table covers the plain lists in one run of the program: open the row, tap a value, go back,
// and compare the check mark, the notification, the detail text and finally the preferences. The
// other tests cover what a stored value alone does not show, such as a layout that overrides a
// setting for its own run, a delay that holds playback back, and a split view that changes behind
// the Settings screen. The program is launched before Settings is presented, either by
// openSettings or by separate calls when the test needs a step in between.
class ListScreensTest : public settingstest::SettingsFixture {};

// The tapped text serves twice: it names the row to choose, and it must afterwards be the detail
// text on the Settings row. The saved value is compared as an integer for every key, including
// those that act as on/off flags.
struct ListCase {
    const char* settingsRow;
    const char* screenClass;
    const char* tappedRow;
    const char* key;
    int64_t saved;
    const char* notification;  // posted once by the change, or null
};

TEST_F(ListScreensTest, EachListStoresTheTappedValueAtOnceAndInThePreferences)
{
    const ListCase cases[] = {
        {"Display", "FileDisplayTypeViewController", "File Name", "FileDisplayType", 0, kRescanFilesNotificationName},
        {"Display BPM / Key Signature", "TempoKeySignDisplayViewController", "BPM Only", "DisplayBPMKeySignature", 1,
         kRescanFilesNotificationName},
        {"Solo - Mute Buttons", "SoloMuteButtonsViewController", "Hide Both", "SoloMuteButtonsState", 3, nullptr},
        {"Start Playback Automatically Shows", "StartPlaybackAutoShowViewController", "Mixer View", "AutoShowView", 1, nullptr},
        {"Split Screen Mode", "SelectSplitScreenModeViewController", "On", "SplitScreenMode", 1,
         kSplitScreenModeChangedNotification},
        {"External Screen Shows", "ExternalScreenSettingsViewController", "Chords Only", "ExternalScreenDisplayType", 2, nullptr},
        {"Top Bar Slider Display", "TopCueSliderDisplayViewController", "Bars", "TopCueSliderDisplayBars", 1, nullptr},
        {"Top Bar Contains", "TopBarContainsViewController", "Big Play Button", "TopBarContainsLessTransportButtons", 1,
         kSetFlowOrNextButtonNotification},
        {"When Selecting a Song", "WhenSelectingFileViewController", "Wait For Playback Command", "SelectionStartsPlayback", 0,
         kSetFlowButtonStateNotification},
        {"When Song Ends", "WhenSongEndsViewController", "Replay Current Song", "WhenSongEnds", 2, nullptr},
        {"Start Playback From", "StartPlaybackFromViewController", "First Note", "WhereToStart", 1, nullptr},
        {"Delay Playback", "DelayBeforePlaybackViewController", "5 seconds", "DelayBeforePlayback", 5, nullptr},
        {"Save Edited File", "WhenToSaveEditsViewController", "Never", "WhenToSaveEditFile", 0, nullptr},
    };
    openSettings("ipad");
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.settingsRow);
        // A fresh recorder for each case starts its count at zero. The first two cases share the
        // rescan notification, so one recorder kept across them would count 2 at the second. It
        // stays null for cases that name no notification.
        std::unique_ptr<fndtest::NotificationRecorder> posted;
        if (c.notification) posted = std::make_unique<fndtest::NotificationRecorder>(c.notification);
        ASSERT_TRUE(tapRow(c.settingsRow));
        ASSERT_EQ(topClass(), c.screenClass);
        ASSERT_TRUE(tapRow(c.tappedRow));
        EXPECT_EQ(checkedRows(), std::vector<std::string>{c.tappedRow});
        // The clock is run just past that delay, and before back(), so the rescan is counted
        // within its own case.
        time.runMs(110);  // a reorganising list posts its rescan 0.1 s later
        if (posted) {
            EXPECT_EQ(posted->count(), 1u);
        }
        back();
        EXPECT_EQ(detailOf(c.settingsRow), c.tappedRow) << "the Settings screen shows the new value";
    }
    EXPECT_EQ(gFileDisplayType, 0);
    EXPECT_EQ(gWhenSongEnds.load(), 2);
    EXPECT_EQ(gWhereToStart, 1);
    // The delay has to reach the engine as seconds, not just the preferences: "5 seconds" becomes
    // 5.0.
    EXPECT_EQ(delegate->mySynthEngine()->delayBeforePlaybackSec(), 5.0);
    fnd::UserDefaults saved = savedPreferences();
    // The keys are read together after the last case, which also shows that no later choice
    // overwrote an earlier one.
    for (const ListCase& c : cases) EXPECT_EQ(saved.integerForKey(c.key), c.saved) << c.key;
}

// Every layout of the program shares one home: the 4-inch phone's lists,
// with no room for tempo and key, leave them out for its own run without
// taking them from the other layouts.
TEST_F(ListScreensTest, TheFourInchPhoneLeavesTempoAndKeyOutForItsOwnRunOnly)
{
    // Pending writes are drained first, then a new object is built from the same path. This reads
    // what the file holds and not the values the shared object keeps in memory.
    auto onDisk = [] {
        fnd::BackgroundFileWriter::shared().drain();
        return fnd::UserDefaults(fnd::UserDefaults::standard().path()).integerForKey("DisplayBPMKeySignature");
    };
    // Stored before the launch so that the program starts with it. The value 3 is the one shown as
    // "Both" at the end of the test.
    fnd::UserDefaults::standard().setInteger("DisplayBPMKeySignature", 3);
    launch("iphone5");
    EXPECT_EQ(gDisplayBPMKeySignature, 0);
    EXPECT_EQ(savedPreferences().integerForKey("DisplayBPMKeySignature"), 3) << "saved as the user left it";
    // Shutting down is a second chance for the phone's own 0 to reach the file, so the value is
    // read again afterwards.
    terminate();
    EXPECT_EQ(onDisk(), 3) << "on the way out too";
    launch("ipad");
    presentSettings();
    EXPECT_EQ(gDisplayBPMKeySignature, 3);
    EXPECT_EQ(detailOf("Display BPM / Key Signature"), "Both");
}

TEST_F(ListScreensTest, TheDelayChosenHoldsThePlaybackBack)
{
    openSettings();
    ASSERT_TRUE(tapRow("Delay Playback"));
    ASSERT_TRUE(tapRow("2 seconds"));
    // Settings is closed before playback starts, so the delay notice is looked for over the main
    // screen.
    ASSERT_TRUE(tapDone());
    MySynthEngine& engine = *delegate->mySynthEngine();
    ASSERT_TRUE(engine.loadMidiFile(writeSongOutside("delayed.mid", 40), nullptr));
    engine.pauseContinue();
    ui().settle();
    // The start command has been given, but the engine must not count as playing while the delay
    // runs.
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_NE(ui().findByTitle("Delay playback."), nullptr);
    // 2600 ms covers the chosen 2 seconds with 600 ms to spare for the start itself.
    time.runMs(2600);
    EXPECT_TRUE(engine.isPlaying());
    engine.stop();
}

// The middle area follows the choice at once, behind the Settings screen,
// not at the next tab tapped: split, with the list that shows below the
// player, or whole, with the tab chosen.
TEST_F(ListScreensTest, SplitScreenModeTakesEffectWhenChosen)
{
    gSplitScreenMode = true;
    launch("ipad");
    // A player tab followed by a list tab brings up the split, with the files below the lyrics.
    // The last lines of the test repeat the pattern with the mixer and the playlists.
    tapTab(kLyricsTab);
    tapTab(kFilesTab);
    ASSERT_TRUE(mainScreen().isViewCurrentlySplitted());
    // Each call makes a full visit to Settings and closes it again, so the main screen is checked
    // uncovered.
    auto choose = [&](const char* choice) {
        presentSettings();
        ASSERT_TRUE(tapRow("Split Screen Mode"));
        ASSERT_TRUE(tapRow(choice));
        ASSERT_TRUE(tapDone());
        ui().settle();
    };
    choose("Off");
    ui::SegmentedControl& tabs = *mainScreen().bottomSegmentedControl();
    EXPECT_FALSE(mainScreen().isViewCurrentlySplitted());
    EXPECT_FALSE(player().displaysBottomFilesView());
    // A momentary control does not hold a selected segment. Without the split it must be an
    // ordinary one again, so that it can show which tab is chosen.
    EXPECT_FALSE(tabs.isMomentary());
    EXPECT_EQ(tabs.selectedSegmentIndex(), kFilesTab) << "the tab shown is the one chosen";
    EXPECT_EQ(frontMiddleTag(), kFilesViewTag);

    choose("On");
    EXPECT_TRUE(tabs.isMomentary());
    // The tabs are momentary again, so the chosen tab is asked of the main screen and not of the
    // control.
    EXPECT_EQ(mainScreen().mySelectedSegmentIndex(), kFilesTab);
    EXPECT_EQ(frontMiddleTag(), kFilesViewTag);
    tapTab(kMixerTab);
    tapTab(kPlaylistsTab);
    EXPECT_TRUE(mainScreen().isViewCurrentlySplitted()) << "and the list splits in below the player again";
}

TEST_F(ListScreensTest, TheSplitScreenListExplainsItselfBelowTheChoice)
{
    openSettings("ipad");
    ASSERT_TRUE(tapRow("Split Screen Mode"));
    ASSERT_EQ(top().sections().size(), 2u);
    EXPECT_EQ(top().sections()[0].header, "");
    EXPECT_EQ(top().sections()[1].header, fnd::Localized("Explanation"));
    ASSERT_EQ(top().sections()[1].rows.size(), 1u);
    EXPECT_EQ(top().sections()[1].rows[0].helpPage, "SplitScreenHelp");
    // The help row is brought on screen before its heading is searched for and its height
    // measured.
    top().tableView()->scrollToRowAtIndexPath({1, 0}, ui::TableViewScrollPosition::Middle, false);
    ui().settle();
    EXPECT_NE(ui().findByTitle("Split Screen"), nullptr) << "the page's heading shows in the help row";
    EXPECT_GT(top().tableView()->rectForRowAtIndexPath({1, 0}).height(), 100) << "the row is as high as the page";
    // Only the help row grows with its page, while the choice rows keep the fixed height.
    EXPECT_EQ(top().tableView()->rectForRowAtIndexPath({0, 0}).height(), kHelpListRowHeight);

    // A link to another help page opens it in place of this one.
    ASSERT_TRUE(ui().tapTitle("Back to the help"));
    // The link must load its page within the row and push no new screen, and the next check shows
    // that the linked page was found.
    EXPECT_EQ(topClass(), "SelectSplitScreenModeViewController");
    EXPECT_EQ(ui().findByTitle("This help page is missing."), nullptr);
}

} // namespace
