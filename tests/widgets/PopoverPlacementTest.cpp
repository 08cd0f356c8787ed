// Where a popover goes beside its anchor, and what a touch on it reaches.

#include "widgets/QLPopoverView.h"

#include "platform/graphics/ImageContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/widgets/WindowFixture.h"

namespace {

float Brightness(const gfx::Color& c)
{
    float r, g, b, a;
    return c.getRGBA(&r, &g, &b, &a) ? (r + g + b) / 3 * a : 0;
}

// The default look: margins 15, content insets 4, arrows 30 x 15 (or turned).
QLPopoverGeometry Geometry(gfx::Rect anchor, gfx::Size content, unsigned permitted = ui::PopoverArrowAny)
{
    QLPopoverGeometry g;
    g.anchor = anchor;
    g.displayFrame = g.clipFrame = {0, 0, 1024, 768};
    g.contentSize = content;
    g.margins = {15, 15, 15, 15};
    g.contentInsets = {4, 4, 4, 4};
    g.permitted = permitted;
    g.upArrow = g.downArrow = {30, 15};
    g.leftArrow = g.rightArrow = {15, 30};
    return g;
}

TEST(PopoverPlacementTest, TheSideThatShowsMostWinsAndTiesGoVertical)
{
    struct Case {
        const char* what;
        gfx::Rect anchor;
        gfx::Size content;
        unsigned permitted;
        unsigned direction;
        gfx::Rect frame;
    } cases[] = {
        // Only up: below the anchor even without room, cut at the bottom of the area.
        {"up only, no room", {500, 700, 20, 20}, {200, 100}, ui::PopoverArrowUp, ui::PopoverArrowUp,
         {391, 720, 238, 48}},
        // Left third, a tall box: beside the anchor shows all of it, above only a part.
        {"left third, tall", {100, 364, 20, 40}, {300, 600}, ui::PopoverArrowAny, ui::PopoverArrowLeft,
         {120, 65, 338, 638}},
        // Left third, a small box: both sides show all of it; the vertical one is taken.
        {"left third, tie", {100, 374, 20, 20}, {300, 200}, ui::PopoverArrowAny, ui::PopoverArrowDown,
         {0, 136, 338, 238}},
        // Just left of and above the centre: horizontally the roomier right side,
        // vertically the tighter upper side; equal areas then pick the upper one.
        {"near the centre", {500, 373, 10, 10}, {300, 200}, ui::PopoverArrowAny, ui::PopoverArrowDown,
         {336, 135, 338, 238}},
        {"right only", {900, 374, 20, 20}, {300, 200}, ui::PopoverArrowRight, ui::PopoverArrowRight,
         {562, 265, 338, 238}},
    };
    for (const auto& c : cases) {
        QLPopoverPlacement p = PlacePopover(Geometry(c.anchor, c.content, c.permitted));
        EXPECT_EQ(p.direction, c.direction) << c.what;
        EXPECT_EQ(p.frame, c.frame) << c.what << ": " << p.frame.x() << "," << p.frame.y() << " " << p.frame.width()
                                    << "x" << p.frame.height();
    }
    // The horizontal choice alone, near the centre: right of the anchor.
    QLPopoverPlacement beside = PlacePopover(
        Geometry({500, 373, 10, 10}, {300, 200}, ui::PopoverArrowLeft | ui::PopoverArrowRight));
    EXPECT_EQ(beside.direction, ui::PopoverArrowLeft);
    EXPECT_EQ(beside.arrowFrame.x(), 510);
}

TEST(PopoverPlacementTest, NothingPermittedOrAClipBeyondTheBoxGivesNoSizeBelowZero)
{
    EXPECT_EQ(PlacePopover(Geometry({500, 300, 20, 20}, {200, 100}, 0)).frame, gfx::Rect{});
    QLPopoverGeometry g = Geometry({1010, 300, 20, 20}, {200, 100}, ui::PopoverArrowLeft);
    g.clipFrame = {0, 0, 1000, 768};  // the anchor lies beyond the clip frame
    QLPopoverPlacement p = PlacePopover(g);
    EXPECT_GE(p.frame.width(), 0);
    EXPECT_GE(p.arrowFrame.width(), 0);
}

class PopoverViewTest : public widgettest::WindowFixture {
protected:
    std::shared_ptr<QLPopoverView> place(bool arrow, gfx::Rect overlay)
    {
        auto v = ui::View::make<QLPopoverView>();
        auto content = ui::View::make(gfx::Rect{0, 0, 200, 100});
        content->setBackgroundColor(gfx::Color::white());
        auto button = ui::Button::make(ui::ButtonType::System, {10, 10, 80, 30});
        button->setTitle("Inside");
        content->addSubview(button);
        v->setContentView(content);
        v->setMbDisplayArrow(arrow);
        v->setAnchor({300, 200, 40, 40});
        v->setDisplayFrame(root->view()->bounds());
        v->setClipFrame(root->view()->bounds());
        v->setOverlayFrame(overlay);
        v->setContentSize({200, 100});
        v->setPermittedArrowDirections(ui::PopoverArrowUp);
        root->view()->addSubview(v);
        driver->settle();
        return v;
    }
};

TEST_F(PopoverViewTest, WithoutTheArrowTheBoxStaysWhereTheArrowWouldPutIt)
{
    root->view()->setBackgroundColor(gfx::Color::black());
    auto withArrow = place(true, {});
    const gfx::Rect frame = withArrow->popoverFrame();
    EXPECT_EQ(frame, (gfx::Rect{201, 240, 238, 138}));
    // The arrow's tip, just below the anchor, is drawn only with the arrow.
    EXPECT_GT(Brightness(window->surface().makeImage()->pixelColor(320, 246)), 0.5f);
    withArrow->removeFromSuperview();

    auto without = place(false, {});
    EXPECT_EQ(without->popoverFrame(), frame);
    EXPECT_LT(Brightness(window->surface().makeImage()->pixelColor(320, 246)), 0.5f);
    root->view()->addSubview(withArrow);
    EXPECT_TRUE(driver->renderPNG(::testing::TempDir() + "popover.png"));
}

TEST_F(PopoverViewTest, TouchesOutsideLandOnThePopoverUnlessOnAPassthroughView)
{
    auto passthrough = ui::Button::make(ui::ButtonType::System, {700, 600, 100, 40});
    passthrough->setTitle("Through");
    auto other = ui::Button::make(ui::ButtonType::System, {50, 600, 100, 40});
    other->setTitle("Blocked");
    root->view()->addSubview(passthrough);
    root->view()->addSubview(other);
    auto v = place(true, root->view()->bounds());
    v->setPassthroughViews({passthrough});

    auto hit = [&](gfx::Point p) { return window->hitTest(p, nullptr).get(); };
    EXPECT_TRUE(hit({750, 620}) == passthrough.get() || hit({750, 620})->isDescendantOf(passthrough.get()));
    EXPECT_EQ(hit({100, 620}), v.get());
    EXPECT_EQ(hit({230, 250}), v.get());  // the box's margin
    ui::View* inside = hit({260, 270});   // the content's button
    ASSERT_NE(inside, nullptr);
    EXPECT_TRUE(inside->isDescendantOf(v->contentView().get()));
    EXPECT_TRUE(v->isPassthroughView(passthrough->titleLabel()));
    EXPECT_FALSE(v->isPassthroughView(nullptr));
}

} // namespace
