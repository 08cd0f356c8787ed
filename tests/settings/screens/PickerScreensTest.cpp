// The picker screens, from the Settings screen of the running program: a
// picker row chosen by a finger applies at once and reaches the player, the
// file lists and the saved preferences.

#include "SettingsFixture.h"

#include "engine/PlayerState.h"
#include "platform/ui/PickerView.h"
#include "player/PlayerOptions.h"
#include "player/PlayerViewController.h"
#include "settings/PickerScreens.h"
#include "shell/AppSettings.h"
#include "support/foundation/NotificationRecorder.h"

#include <gtest/gtest.h>

namespace {

// Chooses picker rows the way a finger does and checks that the value reaches its global, the
// player's options or the player state at once. pick() does the turning and tapping, and the tests
// then go back to read the detail text and open the screen again to see the wheel start on the
// stored row. Row numbers and values differ by an offset or a step, so the tests check the ends of
// each range. A picker belongs to the screen on top and has to be fetched again after that screen
// is reopened.
class PickerScreensTest : public settingstest::SettingsFixture {
protected:
    // The picker is the view embedded in the first row of a section. The cast is unchecked, so the
    // section passed in must exist and hold a picker.
    ui::PickerView& picker(int section = 0) const
    {
        return static_cast<ui::PickerView&>(*top().sections()[static_cast<size_t>(section)].rows[0].embedded);
    }
    std::string rowTitle(ui::PickerView& p, int row) const { return p.delegate()->titleForRow(p, row, 0); }
    // Turns the wheel next to the row, then taps the row, as a finger chooses it.
    void pick(int row, int section = 0)
    {
        ui::PickerView& p = picker(section);
        // The tap below goes to a place on the display, so the picker has to be scrolled into view
        // first.
        top().tableView()->scrollToRowAtIndexPath({section, 0}, ui::TableViewScrollPosition::Middle, false);
        ui().settle();
        // The neighbour is the row above, or row 1 when row 0 is wanted. From there the wanted row
        // is a real change and close enough to be drawn and tapped. The turn itself announces
        // nothing: the font size test counts one reload for the whole pick.
        p.selectRow(row > 0 ? row - 1 : row + 1, 0, false);
        ui().settle();
        // A row outside the drawn part of the wheel has no view. A failed assertion leaves this
        // helper, not the test that called it.
        auto shown = p.viewForRow(row, 0);
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(ui().tapView(*shown));
        ui().advanceMs(600);  // the wheel settles on the row
        ASSERT_EQ(p.selectedRowInComponent(0), row);
    }
};

TEST_F(PickerScreensTest, FontSizeRedrawsTheListsAtOnce)
{
    openSettings();
    ASSERT_TRUE(tapRow("Files / Playlists Font Size"));
    ASSERT_EQ(topClass(), "FontSizeViewController");
    // Row r stands for r + 10 points: row 10 is 20 points and row 50, the last of 51, is 60.
    EXPECT_EQ(picker().numberOfRowsInComponent(0), 51);
    EXPECT_EQ(picker().selectedRowInComponent(0), 10) << "20 points";
    EXPECT_EQ(rowTitle(picker(), 50), "60 points");
    fndtest::NotificationRecorder reload(kReloadTableViewNotificationName);
    pick(50);
    EXPECT_EQ(gTableViewFontSize, 60);
    EXPECT_EQ(reload.count(), 1u);
    back();
    EXPECT_EQ(detailOf("Files / Playlists Font Size"), "60");
    // Opened a second time, the screen has to find its row from the stored size, 60 - 10 = 50.
    ASSERT_TRUE(tapRow("Files / Playlists Font Size"));
    EXPECT_EQ(picker().selectedRowInComponent(0), 50);
    EXPECT_EQ(savedPreferences().integerForKey("TableViewFontSize"), 60);

    // A size no row stands for (a hand-edited file) leaves the wheel where it is.
    back();
    // 72 would be row 62, past the last row, 50. Opening the screen with it must not fail.
    gTableViewFontSize = 72;
    ASSERT_TRUE(tapRow("Files / Playlists Font Size"));
    EXPECT_EQ(topClass(), "FontSizeViewController");
}

TEST_F(PickerScreensTest, LyricLinesAndVisibleChannelsGoToThePlayer)
{
    openSettings();
    PlayerOptions& options = player().options();
    ASSERT_TRUE(tapRow("Lyric Lines"));
    EXPECT_EQ(picker().numberOfRowsInComponent(0), 27);
    // The portrait count is the row plus 4, so row 26 gives 30. The landscape count grows more
    // slowly, from 3 to 20 over the same rows.
    EXPECT_EQ(rowTitle(picker(), 0), "Portrait 4 / Landscape 3");
    EXPECT_EQ(rowTitle(picker(), 26), "Portrait 30 / Landscape 20");
    pick(26);
    EXPECT_EQ(options.numberOfPortraitLyricLines(), 30);
    back();
    EXPECT_EQ(detailOf("Lyric Lines"), "Portrait 30 / Landscape 20");

    ASSERT_TRUE(tapRow("Visible Mixer Channels"));
    EXPECT_EQ(picker().numberOfRowsInComponent(0), 10);
    // The expected title is built from the player's own counts for setting 2, so the test does not
    // depend on how many channels the device has room for.
    EXPECT_EQ(rowTitle(picker(), 2), "Portrait " + std::to_string(options.numVisibleChannelsPortraitForSetting(2)) + " / Landscape " +
                                         std::to_string(options.numVisibleChannelsLandscapeForSetting(2)));
    pick(2);
    EXPECT_EQ(options.curSelectedVisibleChannelsSetting(), 2);
    // Copied while the screen is open, because the picker is no longer on top after going back.
    const std::string chosen = rowTitle(picker(), 2);
    back();
    EXPECT_EQ(detailOf("Visible Mixer Channels"), chosen);

    fnd::UserDefaults saved = savedPreferences();
    EXPECT_EQ(saved.integerForKey("NumberOfLyricLinesPortrait"), 30);
    EXPECT_EQ(saved.integerForKey("VisibleMidiChannelsSetting"), 2);
}

TEST_F(PickerScreensTest, DisplayTypeAndLyricsDelay)
{
    openSettings();
    ASSERT_TRUE(tapRow("Lyrics Display Type"));
    ASSERT_EQ(topClass(), "KaraokeViewTypeViewController");
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"Full Page"});
    ASSERT_TRUE(tapRow("Two Lines - Swapped"));
    EXPECT_EQ(player().options().karaokeViewType(), 2);
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"Two Lines - Swapped"});

    ui::PickerView& delay = picker(1);
    // Rows are 10 ms apart and start at 0, so 101 rows reach 1000 ms.
    EXPECT_EQ(delay.numberOfRowsInComponent(0), 101);
    EXPECT_EQ(rowTitle(delay, 100), "1000 milliseconds");
    // The delay picker is in section 1, below the list of display types.
    pick(100, 1);
    EXPECT_EQ(GetPlayerState()->lyricsDelayMs.load(), 1000);
    back();
    EXPECT_EQ(detailOf("Lyrics Display Type"), "Two Lines - Swapped");
    ASSERT_TRUE(tapRow("Lyrics Display Type"));
    EXPECT_EQ(picker(1).selectedRowInComponent(0), 100) << "the wheel shows the stored delay";
    // Row 0 is the case where pick() comes from the row below instead of the one above.
    pick(0, 1);
    EXPECT_EQ(GetPlayerState()->lyricsDelayMs.load(), 0);
    // Ends on 25 * 10 = 250 ms, a value that neither the start nor the earlier picks could have
    // left in the preferences.
    pick(25, 1);

    fnd::UserDefaults saved = savedPreferences();
    EXPECT_EQ(saved.integerForKey("KaraokeDisplayType"), 2);
    EXPECT_EQ(saved.integerForKey("LyricsDisplayDelayMS"), 250);
}

} // namespace
