// Device tests, status-bar visibility, button retitling and the one-button
// alerts on the devices and system versions the program runs on.

#include "util/ButtonRetitling.h"
#include "util/DeviceTests.h"
#include "util/MyUIFont.h"
#include "util/SimpleAlerts.h"

#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "support/widgets/WindowFixture.h"

namespace {

using widgettest::WindowFixture;

// These tests drive free helper functions against shared global state: the main screen's bounds,
// the current device's profile and system version, and one settings flag. Each table row writes
// that state first and then calls the helper, since the helpers take no device or screen argument.
// The retitling test instead builds a small view tree by hand and reads titles back from its
// buttons. The alert test presents, presses and looks up through the fixture's driver, settling
// after each step so that the dialog has appeared or gone before it is checked.
class ScreenHelpersTest : public WindowFixture {};

TEST_F(ScreenHelpersTest, PortraitOnlyWhenStrictlyNarrower)
{
    auto& screen = ui::Screen::main();
    const gfx::Rect saved = screen.bounds();
    // The square 500 by 500 row pins the boundary: width equal to height is not portrait, so it
    // counts as landscape. Since the second check expects the negation of the first, exactly one
    // helper may answer true for a given size.
    struct Case {
        gfx::Rect bounds;
        bool portrait;
    } cases[] = {{{0, 0, 768, 1024}, true}, {{0, 0, 1024, 768}, false}, {{0, 0, 500, 500}, false}};
    for (const auto& c : cases) {
        screen.setBounds(c.bounds);
        EXPECT_EQ(IsPortraitScreen(), c.portrait) << c.bounds.width();
        EXPECT_EQ(IsLandscapeScreen(), !c.portrait);
    }
    // The screen is one object shared across tests, so its bounds are put back for those that run
    // later.
    screen.setBounds(saved);
}

TEST_F(ScreenHelpersTest, StatusBarShowsOnThePadAlwaysAndOnThePhoneInPortraitWhenAsked)
{
    // The setting matters only on the phones, and there only in portrait: the pad rows expect true
    // with the setting off, while the phone with the setting on still expects false in landscape.
    struct Case {
        const char* device;
        bool setting, portrait, shown;
    } cases[] = {
        {"ipad", false, false, true},   {"ipad", false, true, true},    {"iphone", true, true, true},
        {"iphone", true, false, false}, {"iphone", false, true, false}, {"iphone6", false, false, false},
    };
    for (const auto& c : cases) {
        // The lookup result is dereferenced at once, so a device name in the table must be one
        // that has a profile.
        ui::Device::current().setProfile(*ui::Device::profileNamed(c.device));
        gShowStatusBarInPortrait = c.setting;
        EXPECT_EQ(ShouldShowStatusBar(c.portrait), c.shown) << c.device << c.setting << c.portrait;
        EXPECT_EQ(ShouldHideStatusBar(c.portrait), !c.shown);
    }
    // The flag is a global that outlives the test; the last row already leaves it false, and this
    // keeps that true if rows are added or reordered.
    gShowStatusBarInPortrait = false;
}

TEST_F(ScreenHelpersTest, RetitlesTheFirstMatchingButtonDepthFirst)
{
    // container { bar { "Cancel" (a), "Search" }, "Cancel" (b) }: depth first meets a before b.
    auto container = ui::View::make();
    auto bar = ui::View::make();
    auto a = ui::Button::make(ui::ButtonType::System);
    auto search = ui::Button::make(ui::ButtonType::System);
    auto b = ui::Button::make(ui::ButtonType::System);
    a->setTitle("Cancel");
    search->setTitle("Search");
    b->setTitle("Cancel");
    bar->addSubview(a);
    bar->addSubview(search);
    container->addSubview(bar);
    container->addSubview(b);

    // A title that no button carries gives false and must leave the existing titles as they were.
    EXPECT_FALSE(ReplaceButtonTitleInView(std::string("Close"), "Done", *container));
    EXPECT_EQ(a->titleForState(ui::ControlStateNormal), "Cancel");

    EXPECT_TRUE(ReplaceButtonTitleInView(std::string("Cancel"), "Done", *container));
    EXPECT_EQ(a->titleForState(ui::ControlStateNormal), "Done");
    EXPECT_EQ(b->titleForState(ui::ControlStateNormal), "Cancel");

    // With no title to look for, the first button reached is taken whatever it says: here a, which
    // reads "Done" by now.
    EXPECT_TRUE(ReplaceButtonTitleInView(std::nullopt, "First", *container));
    EXPECT_EQ(a->titleForState(ui::ControlStateNormal), "First");
    EXPECT_EQ(search->titleForState(ui::ControlStateNormal), "Search");

    auto empty = ui::View::make();
    EXPECT_FALSE(ReplaceButtonTitleInView(std::nullopt, "X", *empty));
}

TEST_F(ScreenHelpersTest, OKAlertsShowOneButtonOnEverySystem)
{
    for (const char* version : {"7.1", "9.3"}) {
        ui::Device::current().setSystemVersion(version);
        PresentOKAlert(*root, "Saved", "The song was saved.");
        driver->settle();
        EXPECT_NE(driver->findByTitle("The song was saved."), nullptr) << version;
        EXPECT_TRUE(driver->pressAlertButton("OK")) << version;
        driver->settle();
        EXPECT_FALSE(driver->pressAlertButton("OK")) << version;  // one button, and the alert has gone
        EXPECT_EQ(driver->findByTitle("The song was saved."), nullptr) << version;
    }
    // This variant takes no presenting controller. It runs under 9.3, the last version the loop
    // set, and is looked up by view class because it still shows an AlertView there.
    ShowOKAlert("Note", "Plain");
    driver->settle();
    EXPECT_NE(driver->findByClass("AlertView"), nullptr);
    EXPECT_TRUE(driver->pressAlertButton("OK"));
}

TEST(MyUIFontTest, DigitsShareOneWidth)
{
    gfx::Font font = MyRegularMonoSpacedFontOfSize(14);
    EXPECT_TRUE(font.tabularDigits());
    EXPECT_EQ(font.weight(), gfx::FontWeight::Regular);
    EXPECT_EQ(font.size(), 14);
}

} // namespace
