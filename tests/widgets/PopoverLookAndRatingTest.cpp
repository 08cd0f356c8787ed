// The popover artwork follows the system's look, and the rating control
// rates by tap and drag, a tap on the last lit star turning it off.

#include "widgets/QLBundle.h"
#include "widgets/QLPopoverViewProperties.h"
#include "widgets/QLRatingControl.h"

#include "platform/ui/Device.h"
#include "support/widgets/WindowFixture.h"

namespace {

class PopoverLookTest : public widgettest::WindowFixture {};

TEST_F(PopoverLookTest, ImagesOfTheSystemsLookAndNothingForUnknownNames)
{
    struct Case {
        const char* version;
        const char* bg;
        const char* left;
    } cases[] = {{"6.1", "QLPopoverBg", "QLPopoverArrowLeft"}, {"7.0", "QLPopoverBg_iOS7", "QLPopoverArrowLeft_iOS7"}};
    for (const auto& c : cases) {
        ui::Device::current().setSystemVersion(c.version);
        QLPopoverViewProperties look;
        EXPECT_EQ(look.bgImageName, c.bg);
        EXPECT_EQ(look.leftArrowImageName, c.left);
        EXPECT_EQ(look.margins, (QLEdgeInsets{15, 15, 15, 15}));
        EXPECT_EQ(look.contentInsets, (QLEdgeInsets{4, 4, 4, 4}));
        auto bg = QLBundle::sharedQLBundle().imageNamed(look.bgImageName);
        ASSERT_NE(bg, nullptr);
        // The caps leave one middle point to stretch, and the margins are clear.
        EXPECT_GT(bg->size().width, 2 * look.leftBgCapWidth);
        float r, g, b, a;
        ASSERT_TRUE(bg->pixelColor(2, 2).getRGBA(&r, &g, &b, &a));
        EXPECT_EQ(a, 0);
        EXPECT_NE(QLBundle::sharedQLBundle().imageNamed(look.upArrowImageName), nullptr);
    }
    EXPECT_EQ(QLBundleImagePath("QLPopoverBg", "jpg"), "");
    EXPECT_EQ(QLBundleImagePath("Nothing", "png"), "");
    EXPECT_EQ(&QLBundle::sharedQLBundle(), &QLBundle::sharedQLBundle());
    // The same image object each time: drawn once.
    EXPECT_EQ(QLBundle::sharedQLBundle().imageNamed("QLRatedImage"), QLBundle::sharedQLBundle().imageNamed("QLRatedImage"));
}

class RatingControlTest : public widgettest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        control = ui::View::make<QLRatingControl>();
        control->sizeToFit();
        control->setFrame({100, 100, control->frame().width(), control->frame().height()});
        control->addAction([this](ui::Control&, const ui::Event*) { ++changes; }, ui::ControlEventValueChanged);
        root->view()->addSubview(control);
        driver->settle();
    }
    // The middle of star `n` (counted from 1) in window coordinates.
    gfx::Point star(int n) const { return {100 + 42.0f * n + 21, 121}; }
    std::shared_ptr<QLRatingControl> control;
    int changes = 0;
};

TEST_F(RatingControlTest, TapsAndDragsRate)
{
    EXPECT_EQ(control->frame().size, (gfx::Size{42 * 7, 42}));
    control->setRating(3);
    driver->tap(star(3));
    EXPECT_EQ(control->rating(), 2u);  // the last lit star turns off
    EXPECT_EQ(changes, 1);
    driver->tap(star(5));
    EXPECT_EQ(control->rating(), 5u);

    control->setRating(3);
    changes = 0;
    driver->drag(star(3), star(5), 4);
    EXPECT_EQ(control->rating(), 5u);
    EXPECT_EQ(changes, 2);  // 4, then 5; the drag's end on the fifth star turns nothing off

    driver->tap({102, 121});  // the free cell on the left
    EXPECT_EQ(control->rating(), 0u);
    driver->tap({100 + 42 * 6 + 20, 121});  // the free cell on the right: all stars
    EXPECT_EQ(control->rating(), 5u);
    driver->tap({100 + 42 * 6 + 20, 121});  // outside the stars nothing toggles off
    EXPECT_EQ(control->rating(), 5u);

    control->setDisableCheckForToggleOffAction(true);
    driver->tap(star(5));
    EXPECT_EQ(control->rating(), 5u);
}

} // namespace
