// Switching the main screen's tabs on every device and in both orientations:
// the tab control, the "Save edits?" question on the way to a list, the
// automatic switch when playback starts and the remote commands' toggles.

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/Transport.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/SegmentedControl.h"
#include "player/PlayerViewController.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/shell/ShellFixture.h"

#include <cerrno>

namespace {

// Switches tabs by tapping, by the automatic switch at the start of playback and by the remote
// toggles, and checks the selected tab, the view in front and the player's lyrics mode. Several
// tests repeat this for four devices in both orientations, launching anew for each. Mixer and
// Lyrics share the player view and differ in its mode, while Files and Playlists have views of
// their own. The settings and the edited mark are globals that outlast a launch, so tests set
// those they depend on.
class TabsTest : public shelltest::ShellFixture {
protected:
    // A loaded song with unsaved edits.
    void loadEditedSong()
    {
        const std::string song = sandbox.documents() + "/edited.mid";
        // The test loops over devices call this repeatedly, and the song is copied just the first
        // time. A failed ASSERT in here ends this helper, not the test that called it.
        if (!fnd::FileManager::fileExists(song)) {
            ASSERT_TRUE(fnd::FileManager::copyItem(writeSongOutside("edited.mid"), song));
        }
        ASSERT_TRUE(delegate->mySynthEngine()->loadMidiFile(song, nullptr));
        // Nothing is really edited: the mark is set by hand once the song is loaded.
        SetSongModified(1);
    }
    // The comma runs settle() first and drops its result, so the search sees an alert that was
    // still on its way.
    bool questionShown() { return ui().settle(), ui().findByTitle("Save edits?") != nullptr; }
    // Done in the destructor so that a test stopped early by an ASSERT does not leave the failing
    // write function in place for the tests after it.
    ~TabsTest() override { fnd::SetWriteFunctionForTesting(nullptr); }
};

TEST_F(TabsTest, EveryTabShowsItsScreenOnEveryDevice)
{
    gSplitScreenMode = false;
    for (const char* device : {"ipad", "iphone", "iphone5", "iphone6"}) {
        for (bool portrait : {false, true}) {
            SCOPED_TRACE(std::string(device) + (portrait ? " portrait" : " landscape"));
            launch(device, portrait);
            struct Step {
                int tab;
                int front;
                bool lyrics;
            } steps[] = {{kMixerTab, kPlayerViewTag, false},
                         {kLyricsTab, kPlayerViewTag, true},
                         {kPlaylistsTab, kPlaylistsViewTag, true},
                         {kMixerTab, kPlayerViewTag, false},
                         {kFilesTab, kFilesViewTag, false}};
            for (const Step& s : steps) {
                tapTab(s.tab);
                EXPECT_EQ(frontMiddleTag(), s.front) << "tab " << s.tab;
                // The main screen's own record and the tab control's selection are kept apart and
                // have to agree after each tap.
                EXPECT_EQ(mainScreen().mySelectedSegmentIndex(), s.tab);
                EXPECT_EQ(mainScreen().bottomSegmentedControl()->selectedSegmentIndex(), s.tab);
                EXPECT_EQ(player().karaokeMode(), s.lyrics);
            }
            rotate();
            EXPECT_EQ(frontMiddleTag(), kFilesViewTag) << "a turn keeps the tab";
        }
    }
}

TEST_F(TabsTest, OnlyTheWayToAListAsksToSaveEdits)
{
    // 2 asks before leaving an edited song for a list. The tests below use 1, which saves without
    // asking first, and 0, which does neither.
    gWhenToSaveEditFile = 2;
    for (const char* device : {"ipad", "iphone", "iphone5", "iphone6"}) {
        for (bool portrait : {false, true}) {
            SCOPED_TRACE(std::string(device) + (portrait ? " portrait" : " landscape"));
            launch(device, portrait);
            loadEditedSong();
            tapTab(kMixerTab);
            EXPECT_FALSE(questionShown()) << "the mixer and the lyrics are the song itself";
            tapTab(kFilesTab);
            EXPECT_TRUE(questionShown());
            EXPECT_EQ(frontMiddleTag(), kFilesViewTag) << "the tab switches behind the question";
            EXPECT_TRUE(gSaveEditsAlertShowing);
            ASSERT_TRUE(ui().pressAlertButton("No"));
            // "No" drops the mark without saving, so the next list tab would not ask again.
            EXPECT_FALSE(IsSongModified());
            EXPECT_FALSE(gSaveEditsAlertShowing);
        }
    }

    // Still on the last device launched by the loops, with its song loaded; the mark is set again
    // to try the other list and the other answer.
    SetSongModified(1);
    tapTab(kLyricsTab);
    tapTab(kPlaylistsTab);
    ASSERT_TRUE(questionShown());
    ASSERT_TRUE(ui().pressAlertButton("Yes"));
    EXPECT_FALSE(IsSongModified()) << "saved";
}

TEST_F(TabsTest, AFailedSaveKeepsTheSongMarked)
{
    launch("iphone");
    loadEditedSong();
    // Acts like a write to a full disk: errno becomes ENOSPC and the comma expression returns -1.
    fnd::SetWriteFunctionForTesting([](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; });
    gWhenToSaveEditFile = 1;
    tapTab(kMixerTab);
    tapTab(kFilesTab);
    ui().settle();
    // The mark may go only after a successful save; clearing it here would lose the edits without
    // a further question.
    EXPECT_TRUE(IsSongModified());
    ASSERT_TRUE(ui().pressAlertButton("OK")) << "the failure is reported";
    // The question does not come with the press on OK but shortly after, so time has to pass
    // first.
    time.runMs(200);
    ASSERT_TRUE(questionShown()) << "asked once the failure has been read";
    ASSERT_TRUE(ui().pressAlertButton("Yes"));
    ui().settle();
    EXPECT_TRUE(IsSongModified());
    EXPECT_TRUE(ui().pressAlertButton("OK")) << "the failure is reported again";
    // Writing works again from here on, so the mark that remains at the end is due to the setting
    // and not to another failed save.
    fnd::SetWriteFunctionForTesting(nullptr);
    gWhenToSaveEditFile = 0;
    tapTab(kMixerTab);
    tapTab(kFilesTab);
    EXPECT_FALSE(questionShown()) << "\"Never\" asks nothing";
    EXPECT_TRUE(IsSongModified());
}

TEST_F(TabsTest, WithoutALoadedSongEditsAreForgotten)
{
    launch("iphone");
    gWhenToSaveEditFile = 2;
    SetSongModified(1);
    tapTab(kMixerTab);
    tapTab(kFilesTab);
    EXPECT_FALSE(questionShown());
    // With no song to save, the mark is cleared without a question, even though the setting is to
    // ask.
    EXPECT_FALSE(IsSongModified());
}

TEST_F(TabsTest, StartingPlaybackShowsTheChosenView)
{
    struct Case {
        bool split;
        // As the cases show, 0 leaves the tab alone, 1 goes to the mixer, 2 to the lyrics and 3 to
        // the lyrics in full screen.
        int autoShow;
        int shownTab;
        // The value returned by the call, which is not the same as a change of tab: with 2 and
        // Lyrics already selected it is true although the tab stays, while with 1 on the mixer it
        // is false.
        bool switched;
        int tabAfter;
        bool fullScreen;
    } cases[] = {
        {false, 0, kFilesTab, false, kFilesTab, false},
        {false, 1, kFilesTab, true, kMixerTab, false},
        {false, 1, kMixerTab, false, kMixerTab, false},   // already there: nothing changes
        {false, 2, kMixerTab, true, kLyricsTab, false},
        {false, 2, kLyricsTab, true, kLyricsTab, false},
        {false, 3, kPlaylistsTab, true, kLyricsTab, true},
        {true, 1, kLyricsTab, true, kMixerTab, false},
        {true, 1, kMixerTab, false, kMixerTab, false},
        {true, 2, kMixerTab, true, kLyricsTab, false},
        {true, 3, kMixerTab, true, kLyricsTab, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "split " << c.split << " show " << c.autoShow << " from " << c.shownTab);
        gSplitScreenMode = c.split;
        launch("ipad", false);
        // A launch already opens on Files, so that tab needs no tap.
        if (c.shownTab != kFilesTab) tapTab(c.shownTab);
        gAutoShowView = c.autoShow;
        EXPECT_EQ(mainScreen().publicAutoSwitchViewIfNeeded(), c.switched);
        EXPECT_EQ(mainScreen().mySelectedSegmentIndex(), c.tabAfter);
        EXPECT_EQ(player().isFullScreen(), c.fullScreen);
    }
}

TEST_F(TabsTest, RemoteTogglesAndTheAutomaticSwitchBeforeTheMainScreenShowsAreIgnored)
{
    for (bool split : {false, true}) {
        SCOPED_TRACE(split ? "split" : "whole");
        gSplitScreenMode = split;
        launchToStartupScreen("ipad", false);
        OrvantaViewController& main = *delegate->viewController();
        // The whole test rests on this state: with the view already loaded, the calls below would
        // be ordinary switches.
        ASSERT_FALSE(main.isViewLoaded()) << "the start-up screen still shows";
        // A learned MIDI command, or a song started from elsewhere, arrives now.
        MySynthEngine& engine = *delegate->mySynthEngine();
        engine.toggleMixerFilesViewFromRemoteMIDIMessage();
        main.publicToggleLyricsFilesViews();
        main.publicToggleLyricsPlaylisViews();
        main.publicToggleMixerPlaylisViews();
        for (int show : {1, 2, 3}) {
            gAutoShowView = show;
            EXPECT_FALSE(main.publicAutoSwitchViewIfNeeded()) << show;
        }
        // The ignored calls must not load the view as a side effect either, which merely touching
        // it could do.
        EXPECT_FALSE(main.isViewLoaded());
        // Enough time for the start-up screen to give way to the main screen.
        ui().advanceMs(200);
        ASSERT_EQ(delegate->window()->rootViewController().get(), &main);
        ui().settle();
        EXPECT_EQ(main.mySelectedSegmentIndex(), kFilesTab) << "the main screen opens on its Files tab all the same";
    }
}

TEST_F(TabsTest, RemoteCommandsToggleBetweenTwoViewsOnEveryDevice)
{
    using Toggle = void (OrvantaViewController::*)();
    // A toggle goes to its list unless that list is selected, and then to its player view. So
    // Lyrics/Files leads from Mixer to Files, and from Files to Lyrics.
    struct Case {
        Toggle toggle;
        int from;
        int to;
    } cases[] = {
        {&OrvantaViewController::publicToggleLyricsFilesViews, kMixerTab, kFilesTab},
        {&OrvantaViewController::publicToggleLyricsFilesViews, kFilesTab, kLyricsTab},
        {&OrvantaViewController::publicToggleLyricsPlaylisViews, kPlaylistsTab, kLyricsTab},
        {&OrvantaViewController::publicToggleLyricsPlaylisViews, kFilesTab, kPlaylistsTab},
        {&OrvantaViewController::publicToggleMixerFilesViews, kLyricsTab, kFilesTab},
        {&OrvantaViewController::publicToggleMixerFilesViews, kFilesTab, kMixerTab},
        {&OrvantaViewController::publicToggleMixerPlaylisViews, kPlaylistsTab, kMixerTab},
        {&OrvantaViewController::publicToggleMixerPlaylisViews, kMixerTab, kPlaylistsTab},
    };
    gSplitScreenMode = false;
    for (const char* device : {"ipad", "iphone", "iphone5", "iphone6"}) {
        for (bool portrait : {false, true}) {
            SCOPED_TRACE(std::string(device) + (portrait ? " portrait" : " landscape"));
            launch(device, portrait);
            // Created after the launch and anew for each device and orientation, so its count
            // covers just the toggles of this round.
            fndtest::NotificationRecorder hideKeyboard("MyHideKeyboardIfVisible");
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "from " << c.from);
                mainScreen().switchView(c.from);
                (mainScreen().*c.toggle)();
                EXPECT_EQ(mainScreen().mySelectedSegmentIndex(), c.to);
                EXPECT_EQ(frontMiddleTag(), c.to == kFilesTab       ? kFilesViewTag
                                            : c.to == kPlaylistsTab ? kPlaylistsViewTag
                                                                    : kPlayerViewTag);
            }
            // One notification per toggle makes eight; the switchView calls that set the starting
            // tab must add none.
            EXPECT_EQ(hideKeyboard.count(), std::size(cases));
        }
    }

    // The engine's remote commands reach the same toggles.
    mainScreen().switchView(kFilesTab);
    // From Files this command leads to the mixer, as in the table above.
    delegate->mySynthEngine()->toggleMixerFilesViewFromRemoteMIDIMessage();
    EXPECT_EQ(mainScreen().mySelectedSegmentIndex(), kMixerTab);
}

} // namespace
