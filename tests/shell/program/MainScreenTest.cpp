// The main screen's construction and layout on every device and in both
// orientations, its Help and Settings buttons, the search-mode counter and
// the folder colour.

#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Backend.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "player/StoredColor.h"
#include "player/TopBarViewController.h"
#include "player/widgets/MySmartUISlider.h"
#include "shell/MiddleViewControllerBkgrView.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "support/shell/ShellFixture.h"
#include "widgets/WebViewController.h"

#include <cmath>
#include <vector>

namespace {

// Launches the main screen on several devices and checks its geometry, its toolbar items, the
// screens it presents and the state it keeps. Most checks compare frames or properties; the one
// for fractional scales reads pixels from the drawn window instead. toolbarHas looks an item up by
// tag, which tells whether Help and Settings are on the toolbar in the current orientation. A
// launch may be repeated within one test, and the stored defaults carry over from one launch to
// the next.
class MainScreenTest : public shelltest::ShellFixture {
protected:
    bool toolbarHas(int tag) const
    {
        for (const auto& item : mainScreen().bottomToolbar()->items())
            if (item->tag() == tag) return true;
        return false;
    }
};

TEST_F(MainScreenTest, TheMiddleAreaLiesBetweenTheTopAreaAndTheToolbar)
{
    struct Case {
        const char* device;
        bool portrait;
        // The top is the top area's height plus 20 where a status bar shows, and 44 points stay
        // below for the toolbar. For iphone6 in portrait that is 90 + 20 = 110, and 110 + 513 =
        // 623 = 667 - 44.
        gfx::Rect middle;
        bool helpAndSettings;
    } cases[] = {
        // The iPad always keeps 20 points for its status bar above the middle area.
        {"ipad", false, {0, 90, 1024, 634}, true},
        {"ipad", true, {0, 90, 768, 890}, true},
        // Phones show the status bar in portrait only (the smallest never).
        {"iphone", false, {0, 70, 480, 206}, true},
        {"iphone", true, {0, 70, 320, 366}, false},
        {"iphone5", true, {0, 90, 320, 434}, false},
        {"iphone6", false, {0, 90, 667, 241}, true},
        {"iphone6", true, {0, 110, 375, 513}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.portrait ? " portrait" : " landscape"));
        launch(c.device, c.portrait);
        OrvantaViewController& main = mainScreen();
        EXPECT_EQ(main.middleViewControllerBkgrView()->frame(), c.middle);
        EXPECT_EQ(main.bottomToolbar()->frame().y(), c.middle.maxY());
        EXPECT_EQ(main.bottomToolbar()->frame().maxY(), delegate->window()->bounds().height());
        EXPECT_EQ(toolbarHas(kHelpItemTag), c.helpAndSettings);
        EXPECT_EQ(toolbarHas(kSettingsItemTag), c.helpAndSettings);
        // The files, playlists and player views all have to be present at once and be as large as
        // the middle area, whichever of them is in front.
        for (int tag : {kFilesViewTag, kPlaylistsViewTag, kPlayerViewTag}) {
            auto* child = main.middleViewControllerBkgrView()->viewWithTag(tag).get();
            ASSERT_NE(child, nullptr);
            EXPECT_EQ(child->frame().size, c.middle.size);
        }
        EXPECT_EQ(main.filesNavigationController()->navigationBar().frame().y(), 0)
            << "a stack below the top bar starts with its own bar";
    }
}

TEST_F(MainScreenTest, TurningAPhoneBringsBackHelpAndSettings)
{
    launch("iphone", true);
    EXPECT_FALSE(toolbarHas(kHelpItemTag));
    // Goes from portrait to landscape, where the toolbar has room for both items; the second turn
    // goes back and must take them away again.
    rotate();
    EXPECT_TRUE(toolbarHas(kHelpItemTag));
    EXPECT_TRUE(toolbarHas(kSettingsItemTag));
    EXPECT_EQ(mainScreen().middleViewControllerBkgrView()->frame(), (gfx::Rect{0, 70, 480, 206}));
    rotate();
    EXPECT_FALSE(toolbarHas(kSettingsItemTag));
}

TEST_F(MainScreenTest, HelpAndSettingsOpenModally)
{
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        launch(device);
        OrvantaViewController& main = mainScreen();
        ASSERT_TRUE(ui().tapTitle("Help"));
        auto shown = main.presentedViewController();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->className(), "MyORVUINavigationController");
        EXPECT_EQ(shown->modalPresentationStyle(),
                  std::string(device) == "ipad" ? ui::ModalPresentationStyle::FormSheet : ui::ModalPresentationStyle::FullScreen);
        // The cast relies on the class name checked above.
        auto* nav = static_cast<ui::NavigationController*>(shown.get());
        auto* page = static_cast<WebViewController*>(nav->topViewController().get());
        EXPECT_EQ(page->currentPage(), "ORV_iOS_Help");
        EXPECT_EQ(ui().findByTitle("This help page is missing."), nullptr);
        // Help is closed in code and without animation, so that nothing is presented when Settings
        // is tapped; Settings is then closed by its own Done button.
        main.dismissViewController(false);
        ui().settle();

        ASSERT_TRUE(ui().tapTitle("Settings"));
        shown = main.presentedViewController();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(static_cast<ui::NavigationController*>(shown.get())->topViewController()->className(),
                  "SettingsViewController");
        ASSERT_TRUE(ui().tapTitle("Done"));
        ui().settle();
        EXPECT_EQ(main.presentedViewController(), nullptr);
    }
}

// At the desktop's fractional scales the bars draw as at whole ones: no
// hairline follows Help on the toolbar, and the top bar's position slider has
// the same edge below its track as above it.
TEST_F(MainScreenTest, AtFractionalScalesTheBarsShowNoHairlines)
{
    // The scale belongs to the backend and outlasts the test, so the destructor sets it back to 1
    // even when a failed ASSERT leaves the loop early.
    struct Back {
        ~Back() { ui::SetHeadlessScale(1); }
    } back;
    for (float scale : {1.25f, 1.5f, 1.75f}) {
        SCOPED_TRACE(scale);
        // Set before the launch, so the window is built and drawn at this scale from the start.
        ui::SetHeadlessScale(scale);
        launch();
        ui().settle();
        const auto image = delegate->window()->surface().makeImage();
        // Gives a view's bounds in the window, moved to pixel edges for this scale. The result is
        // still in points, so the lines below multiply by the scale to get pixel indexes.
        const auto inPixels = [&](const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr).integral(scale); };
        // Reads the red channel alone, as a level from 0 to 255.
        const auto grey = [&](int x, int y) { return std::lround(image->pixelColor(x, y).red() * 255); };

        // Along the top of Help's title, above its letters, to the tabs.
        const auto* help = static_cast<ui::Button*>(mainScreen().helpBarButtonItem()->view().get())->titleLabel();
        const int row = int(inPixels(*help).y() * scale) + 1;
        // Two pixels left of the tabs lies bare toolbar, and its level is the reference: each
        // pixel before it in the row must match exactly, so even a line one pixel wide is found.
        const int tabs = int(inPixels(*mainScreen().bottomSegmentedControl()).x() * scale) - 2;
        for (int x = 0; x < tabs; ++x) ASSERT_EQ(grey(x, row), grey(tabs, row)) << "toolbar pixel " << x;

        // Down the track three quarters along, clear of the thumb: what is
        // drawn reads the same from the bottom as from the top.
        const ui::View& slider = *mainScreen().topBarViewController()->cueSlider();
        const gfx::Rect track = inPixels(slider);
        const int column = int((track.x() + track.width() * 0.75f) * scale);
        std::vector<long> drawn;
        // The topmost pixel of the column counts as background. Rows that differ from it are
        // collected from top to bottom and make up the drawn track.
        for (int y = int(track.y() * scale); y < int(track.maxY() * scale); ++y)
            if (grey(column, y) != grey(column, int(track.y() * scale))) drawn.push_back(grey(column, y));
        // With no rows collected the loop below would compare nothing and pass.
        ASSERT_FALSE(drawn.empty());
        // Pairs the rows from the outside in: of five rows, 0 is compared with 4 and 1 with 3, and
        // the middle one has no partner. Levels may differ by 2, which leaves room for rounding.
        for (size_t i = 0; i < drawn.size() / 2; ++i)
            EXPECT_NEAR(drawn[i], drawn[drawn.size() - 1 - i], 2) << "the track's row " << i << " from its top and bottom";
    }
}

TEST_F(MainScreenTest, TheSettingsButtonCanBeDisabled)
{
    launch();
    OrvantaViewController& main = mainScreen();
    main.setEnableSettingsButton(false);
    EXPECT_FALSE(main.settingsBarButtonItem()->isEnabled());
    EXPECT_NE(main.settingsBarButtonItem()->titleColor(0), gfx::Color::black());
    // The result of the tap is left unchecked, because what matters is that no screen comes up.
    ui().tapTitle("Settings");
    EXPECT_EQ(main.presentedViewController(), nullptr);
    main.setEnableSettingsButton(true);
    EXPECT_EQ(main.settingsBarButtonItem()->titleColor(0), gfx::Color::black());
}

TEST_F(MainScreenTest, NestedSearchScreensAreCounted)
{
    launch();
    OrvantaViewController& main = mainScreen();
    EXPECT_FALSE(main.isInSearchMode());
    for (int i = 0; i < 3; ++i) main.setIsInSearchMode(true);
    EXPECT_EQ(main.searchModeDepth(), 3);
    main.setIsInSearchMode(false);
    EXPECT_EQ(main.searchModeDepth(), 2);
    EXPECT_TRUE(main.isInSearchMode());
    // Three exits for the two levels left: the depth goes 2, 1, 0, and the third exit must leave
    // it at 0. A negative depth would swallow the next entry into search mode.
    for (int i = 0; i < 3; ++i) main.setIsInSearchMode(false);
    EXPECT_EQ(main.searchModeDepth(), 0) << "never below none";
}

TEST_F(MainScreenTest, TheFolderColourIsKeptInTheDefaults)
{
    launch();
    EXPECT_EQ(mainScreen().folderColor(), gfx::Color::rgba(0, 0, 1, 1)) << "blue without a stored colour";
    mainScreen().setFolderColor(gfx::Color::rgba(1, 0, 0, 1));
    // Puts the colour into the defaults; the file follows later, which is why time is moved on and
    // the writer drained before the file is read.
    mainScreen().saveUserPrefs();
    time.runMs(600);   // saved with the other settings
    fnd::BackgroundFileWriter::shared().drain();
    const fnd::Value::Data stored = fnd::UserDefaults(fnd::UserDefaults::standard().path()).dataForKey("FilesViewFolderColor");
    EXPECT_EQ(stored, EncodeStoredColor({1, 0, 0, 1}));

    // The second launch builds a new main screen, so red can only come from the stored value.
    launch();
    EXPECT_EQ(mainScreen().folderColor(), gfx::Color::rgba(1, 0, 0, 1)) << "red from the launch on";

    // A hand-edited value holds what it can.
    fnd::UserDefaults::standard().setObject("FilesViewFolderColor", fnd::Value(fnd::Value::Data{1, 2, 3}));
    mainScreen().loadUserPrefs();
    EXPECT_EQ(mainScreen().folderColor(), gfx::Color::rgba(0, 0, 1, 1));
}

} // namespace
