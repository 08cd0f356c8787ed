// The iPad's split screen: the player above, the Files or Playlists list
// below, the split point moving up for a keyboard.

#include "platform/ui/Keyboard.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Window.h"
#include "player/PlayerViewController.h"
#include "shell/AppSettings.h"
#include "shell/MiddleViewControllerBkgrView.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "support/shell/ShellFixture.h"

namespace {

// Taps the tabs of the iPad's main screen and checks which views of the middle area are visible,
// which is in front and what frame they have. The fixture turns the split screen on and launches
// in landscape size; the tests then reach the split by tapping a player tab, Lyrics or Mixer, and
// after it a list tab. Being visible and being in front are checked apart, because the player
// stays visible above a list that is in front. The split setting is a global the program reads, so
// changing it affects the running screen.
class SplitScreenTest : public shelltest::ShellFixture {
protected:
    void SetUp() override
    {
        // Set for each test, since the global outlives the program and the last test here leaves
        // it off.
        gSplitScreenMode = true;
        launch("ipad");
    }
    // The tag must belong to a view in the middle area, as the pointer is dereferenced unchecked.
    ui::View& middleChild(int tag) const { return *mainScreen().middleViewControllerBkgrView()->viewWithTag(tag); }
    bool shows(int tag) const
    {
        const ui::View& v = middleChild(tag);
        // A view counts as gone when it is hidden or faded out; the small threshold stands in for
        // an exact comparison of floats with zero.
        return !v.isHidden() && v.alpha() > 0.01f;
    }
};

TEST_F(SplitScreenTest, AListSlidesInBelowThePlayerAndTheListsSwap)
{
    OrvantaViewController& main = mainScreen();
    tapTab(kLyricsTab);
    EXPECT_TRUE(player().karaokeMode());
    EXPECT_TRUE(main.bottomSegmentedControl()->isMomentary());
    // With the split screen on, the tab control works as a row of buttons and keeps no segment
    // selected, so the state has to be read from the screen itself.
    EXPECT_EQ(main.bottomSegmentedControl()->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);

    tapTab(kFilesTab);
    EXPECT_TRUE(main.isViewCurrentlySplitted());
    EXPECT_TRUE(player().displaysBottomFilesView());
    EXPECT_TRUE(main.isDisplayingFiles());
    // The middle of the 768-point screen, in the middle area's terms.
    const gfx::Rect lower{0, 314, 1024, 320};
    // Half of 768 is 384, and less the offset of 70 that is 314. The area reaches down to 314 +
    // 320 = 634.
    EXPECT_EQ(main.getSplitScreenModeBottomViewFrame(), lower);
    EXPECT_EQ(middleChild(kFilesViewTag).frame(), lower);
    // The hidden list already has the lower frame, so swapping the lists needs no new layout.
    EXPECT_EQ(middleChild(kPlaylistsViewTag).frame(), lower);
    EXPECT_TRUE(shows(kFilesViewTag));
    EXPECT_TRUE(shows(kPlayerViewTag)) << "the player stays above";
    EXPECT_EQ(frontMiddleTag(), kFilesViewTag);

    tapTab(kPlaylistsTab);
    EXPECT_FALSE(main.isDisplayingFiles());
    EXPECT_EQ(frontMiddleTag(), kPlaylistsViewTag);
    EXPECT_FALSE(shows(kFilesViewTag));
    EXPECT_TRUE(player().displaysBottomFilesView());

    tapTab(kLyricsTab);
    EXPECT_FALSE(main.isViewCurrentlySplitted());
    EXPECT_FALSE(player().displaysBottomFilesView());
    EXPECT_TRUE(player().karaokeMode());
    EXPECT_EQ(frontMiddleTag(), kPlayerViewTag);
    EXPECT_FALSE(shows(kFilesViewTag));
    EXPECT_FALSE(shows(kPlaylistsViewTag));
    EXPECT_EQ(middleChild(kPlayerViewTag).frame(), main.getFullScreenModeFrame());
}

TEST_F(SplitScreenTest, TheLowerListTappedAgainFillsTheMiddleArea)
{
    tapTab(kMixerTab);
    tapTab(kPlaylistsTab);
    ASSERT_TRUE(player().displaysBottomFilesView());
    // The same tab again ends the split: the list grows to the whole middle area and the player is
    // hidden.
    tapTab(kPlaylistsTab);
    EXPECT_FALSE(player().displaysBottomFilesView());
    EXPECT_FALSE(mainScreen().isViewCurrentlySplitted());
    EXPECT_EQ(frontMiddleTag(), kPlaylistsViewTag);
    EXPECT_FALSE(shows(kPlayerViewTag));
    EXPECT_EQ(middleChild(kPlaylistsViewTag).frame(), mainScreen().getFullScreenModeFrame());

    // From the full list, the other list takes the middle area, not the one before.
    tapTab(kFilesTab);
    EXPECT_EQ(frontMiddleTag(), kFilesViewTag);
    EXPECT_TRUE(shows(kFilesViewTag));
    EXPECT_FALSE(shows(kPlaylistsViewTag));

    // A player tab must undo that hiding; bringing the player to the front alone would leave an
    // invisible view there.
    tapTab(kMixerTab);
    EXPECT_EQ(frontMiddleTag(), kPlayerViewTag);
    EXPECT_TRUE(shows(kPlayerViewTag)) << "the player comes back after a full list hid it";
    EXPECT_FALSE(player().karaokeMode());
}

TEST_F(SplitScreenTest, TheSplitPointStaysAboveAKeyboard)
{
    tapTab(kLyricsTab);
    tapTab(kFilesTab);
    ui::Window& window = *delegate->window();
    // The headless backend models the tablet's 352-point landscape keyboard.
    ui::Keyboard::show(window);
    EXPECT_TRUE(mainScreen().keyboardIsDisplayed());
    // 768 - 352 = 416, less 64 and 70 gives 282, which is 32 points above the 314 of the split
    // without a keyboard.
    const float splitY = (768 - 352) - 64 - 70;
    EXPECT_EQ(mainScreen().getSplitPointInMiddleViewCoordinates().y, splitY);
    EXPECT_EQ(middleChild(kFilesViewTag).frame().y(), splitY);
    ui::Keyboard::hide(window);
    EXPECT_FALSE(mainScreen().keyboardIsDisplayed());
    // Hiding the keyboard has to bring the old split point back, not keep the raised one.
    EXPECT_EQ(middleChild(kFilesViewTag).frame().y(), 314);
}

TEST_F(SplitScreenTest, TurningSplitScreenOffMendsTheLayout)
{
    for (int tab : {kMixerTab, kLyricsTab}) {
        SCOPED_TRACE(tab);
        // Turned on again because the round before ended with it off; the launch then starts from
        // an unsplit screen.
        gSplitScreenMode = true;
        launch("ipad");
        tapTab(kLyricsTab);
        tapTab(kFilesTab);
        ASSERT_TRUE(mainScreen().isViewCurrentlySplitted());
        // The setting changes while the split is on the screen, and the next tap on a tab has to
        // clear it away.
        gSplitScreenMode = false;
        tapTab(tab);
        EXPECT_FALSE(mainScreen().bottomSegmentedControl()->isMomentary());
        EXPECT_FALSE(player().displaysBottomFilesView());
        EXPECT_EQ(middleChild(kPlayerViewTag).frame(), mainScreen().getFullScreenModeFrame());
        EXPECT_EQ(frontMiddleTag(), kPlayerViewTag) << "the player, not the list that stood below it";
        EXPECT_FALSE(shows(kFilesViewTag));
        EXPECT_EQ(player().karaokeMode(), tab == kLyricsTab);
        // With the setting off, a list tapped from the player takes the whole middle area at the
        // first tap.
        tapTab(kPlaylistsTab);
        EXPECT_EQ(frontMiddleTag(), kPlaylistsViewTag);
        EXPECT_EQ(middleChild(kPlaylistsViewTag).frame(), mainScreen().getFullScreenModeFrame());
    }
}

} // namespace
