// The colour scheme screen, from the Settings screen of the running program:
// rows painted in their colours, a colour picked and applied when the finger
// lifts, and Reset.

#include "SettingsFixture.h"

#include "library/CloudPlaylistMirror.h"
#include "platform/ui/NavigationController.h"
#include "player/PlayerOptions.h"
#include "player/PlayerViewController.h"
#include "player/StoredColor.h"
#include "settings/ColorsViewController.h"
#include "settings/colorpicker/ZelColorBarPicker.h"
#include "settings/colorpicker/ZelColorPickerController.h"
#include "shell/OrvantaViewController.h"
#include "support/foundation/NotificationRecorder.h"

#include <gtest/gtest.h>

namespace {

// A colour as the preferences file holds it.
std::optional<StoredRGBA> Stored(const fnd::Value& value)
{
    // A value that holds no data, or data that does not decode, gives nullopt. It then compares
    // unequal to any expected colour, so a missing key fails the check instead of passing as
    // black. The data test comes first because the decoder is handed the dereferenced pointer.
    StoredRGBA rgba{};
    if (!value.asData() || !DecodeStoredColor(*value.asData(), rgba)) return std::nullopt;
    return rgba;
}

// Gives the tests short ways to reach the colour screen, its painted rows and the player's lyric
// colours. A colour is followed from the picker or applyColor into the player options or the
// folder colour, then into the row's background and the preferences file.
class ColorsScreenTest : public settingstest::SettingsFixture {
protected:
    // The cast is unchecked, so this may be called only while the colour screen is on top, not
    // while the picker covers it.
    ColorsViewController& colors() const { return static_cast<ColorsViewController&>(top()); }
    void openColors()
    {
        openSettings();
        ASSERT_TRUE(tapRow("Colors"));
        ASSERT_EQ(topClass(), "ColorsViewController");
    }
    // The row is scrolled into view without animation and the screen settled first, so that there
    // is a cell to dereference even for rows further down.
    ui::TableViewCell& cell(int section, int row)
    {
        top().tableView()->scrollToRowAtIndexPath({section, row}, ui::TableViewScrollPosition::Middle, false);
        ui().settle();
        return *top().tableView()->cellForRowAtIndexPath({section, row});
    }
    // Returns a copy, so a colour taken before a change keeps its old value for comparison.
    KaraokeColor lyric(int entry) const { return player().options().lyricsColors().colors[entry]; }
};

TEST_F(ColorsScreenTest, RowsShowTheirColourWithReadableText)
{
    openColors();
    EXPECT_EQ(top().sections()[0].header, "Lyrics View");
    EXPECT_EQ(top().sections()[1].header, "Mixer View");
    EXPECT_EQ(top().sections()[2].header, "Files View");
    ui::TableViewCell& background = cell(0, 0);
    EXPECT_EQ(background.textLabel().text(), "Background");
    EXPECT_EQ(background.backgroundColor(), gfx::Color::black());
    EXPECT_EQ(background.textLabel().textColor(), gfx::Color::white()) << "white on a dark row";
    ui::TableViewCell& toSing = cell(0, 3);
    EXPECT_EQ(toSing.textLabel().text(), "Lines To Be Sung");
    EXPECT_EQ(toSing.textLabel().textColor(), gfx::Color::black()) << "black on yellow";
    EXPECT_EQ(cell(2, 0).backgroundColor(), mainScreen().folderColor());
}

TEST_F(ColorsScreenTest, APickedColourIsAppliedWhenTheFingerLifts)
{
    openColors();
    ASSERT_TRUE(tapRow("Lines Already Sung"));
    ASSERT_EQ(topClass(), "ZelColorPickerController");
    auto& picker = static_cast<ZelColorPickerController&>(*settingsStack().topViewController());
    // Lines already sung start out red, which makes the later move to green easy to tell apart.
    EXPECT_EQ(*picker.sourceColor(), gfx::Color::rgba(1, 0, 0, 1)) << "the picker starts on the row's colour";
    const KaraokeColor before = lyric(2);
    auto& bar = *picker.barPicker();
    // Turns a fraction of the bar into a touch point, leaving 20 points free at each end. On a bar
    // 300 wide, 0.1 gives 20 + 0.1 * 260 = 46 and 0.33 gives 105.8. The point is then converted
    // out of the bar's own coordinates.
    const auto at = [&](float f) { return bar.convertPointToView({20 + f * (bar.bounds().width() - 40), bar.bounds().height() / 2}, nullptr); };
    const int finger = ui().touchDown(at(0.1f));
    // A third of the way round the hues is green: 0.33 * 360 is about 119 degrees.
    ui().touchMove(finger, at(0.33f));
    EXPECT_EQ(lyric(2).green, before.green) << "dragging changes nothing yet";
    ui().touchUp(finger);
    ui().settle();
    float r = 0, g = 0, b = 0, a = 0;
    // The expected colour is read back from the picker rather than worked out from the touch
    // point, so rounding in the drag cannot upset the comparison.
    ASSERT_TRUE(picker.resultColor()->getRGBA(&r, &g, &b, &a));
    EXPECT_FLOAT_EQ(lyric(2).red, r);
    EXPECT_FLOAT_EQ(lyric(2).green, g);
    EXPECT_GT(lyric(2).green, 0.9f) << "a green hue";
    back();
    EXPECT_EQ(cell(0, 2).backgroundColor(), gfx::Color::rgba(r, g, b, 1));

    // A half-transparent colour goes in opaque; the folder colour is kept at once.
    fndtest::NotificationRecorder reload(kReloadTableViewNotification);
    // applyColor is called directly from here on, since the picker's own path has been covered
    // above.
    colors().applyColor(0, kLyricsColorsSection, gfx::Color::rgba(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_EQ(lyric(0).alpha, 1);
    colors().applyColor(0, kFilesColorsSection, gfx::Color::rgba(0, 0.5f, 0, 1));
    EXPECT_EQ(mainScreen().folderColor(), gfx::Color::rgba(0, 0.5f, 0, 1));
    // The recorder was already listening during the lyric change, so a count of 1 also shows that
    // lyric colours do not reload the file lists.
    EXPECT_EQ(reload.count(), 1u) << "the file lists repaint their folders";
    colors().applyColor(1, kMixerColorsSection, gfx::Color::rgba(0.3f, 0.3f, 0.9f, 1));
    EXPECT_EQ(player().options().buttonViewColor(), gfx::Color::rgba(0.3f, 0.3f, 0.9f, 1));

    fnd::UserDefaults saved = savedPreferences();
    EXPECT_EQ(Stored(saved.objectForKey("LyricsViewSungenLinesColor")), std::optional(StoredRGBA{r, g, b, 1}));
    // The alpha of 0.5 passed in above must have become 1 in the file too, not only in the
    // player's options.
    EXPECT_EQ(Stored(saved.objectForKey("LyricsViewBackgroundColor")), std::optional(StoredRGBA{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_EQ(Stored(saved.objectForKey("FilesViewFolderColor")), std::optional(StoredRGBA{0, 0.5f, 0, 1}));
}

TEST_F(ColorsScreenTest, ResetRestoresTheLyricAndMixerColoursButNotTheFolders)
{
    openColors();
    // One colour in each section is moved off its default first. Otherwise Reset could do nothing
    // and the checks below would still pass.
    colors().applyColor(4, kLyricsColorsSection, gfx::Color::rgba(0.1f, 0.1f, 0.1f, 1));
    colors().applyColor(0, kMixerColorsSection, gfx::Color::rgba(0, 0, 1, 1));
    colors().applyColor(0, kFilesColorsSection, gfx::Color::rgba(0, 0.5f, 0, 1));
    ASSERT_TRUE(ui().tapTitle("Reset"));
    EXPECT_NE(ui().findByTitle("Reset to default colour scheme?"), nullptr);
    ASSERT_TRUE(ui().pressAlertButton("No"));
    // Answering No must leave the changed colour alone, and it stays in place for the second
    // attempt, which is confirmed.
    EXPECT_EQ(lyric(4).red, 0.1f);
    ASSERT_TRUE(ui().tapTitle("Reset"));
    ASSERT_TRUE(ui().pressAlertButton("Yes"));
    ui().settle();
    const CKaraokeColors defaults = CKaraokeColors::Defaults();
    for (int entry = 0; entry < kKaraokeColorCount; ++entry) {
        EXPECT_EQ(lyric(entry).red, defaults.colors[entry].red) << entry;
        EXPECT_EQ(lyric(entry).green, defaults.colors[entry].green) << entry;
        EXPECT_EQ(lyric(entry).blue, defaults.colors[entry].blue) << entry;
    }
    EXPECT_EQ(player().options().mixerViewFaderViewColor(), gfx::Color::rgb255(140, 18, 32));
    EXPECT_EQ(player().options().buttonViewColor(), gfx::Color::white(170 / 255.0f));
    EXPECT_EQ(mainScreen().folderColor(), gfx::Color::rgba(0, 0.5f, 0, 1));
    // The row is repainted while the screen stays open, from the dark grey set above to the
    // default white.
    EXPECT_EQ(cell(0, 4).backgroundColor(), gfx::Color::rgba(1, 1, 1, 1));
}

TEST_F(ColorsScreenTest, ThePickersDoneClosesTheWholeSettingsScreen)
{
    openColors();
    ASSERT_TRUE(tapRow("Folder Color"));
    ASSERT_EQ(topClass(), "ZelColorPickerController");
    // The picker lies two levels below the Settings screen. Done must dismiss the whole
    // presentation and not just step back to the colours.
    ASSERT_TRUE(ui().tapTitle("Done"));
    ui().settle();
    EXPECT_EQ(mainScreen().presentedViewController(), nullptr);
}

} // namespace
