// Coalesced layout, autoresizing through rotations, and what a repaint draws.

#include "UiFixture.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Backend.h"
#include "platform/ui/ViewController.h"

#include <cmath>

namespace {

// Stands in for real content: drawRect fills the whole bounds with the ink and ignores the dirty
// rectangle except to record it. Whatever limits a repaint to part of the view is therefore the
// framework's clipping, which is what the partial redraw checks rely on.
class CountingView : public ui::View {
public:
    using View::View;
    // Only counts, without arranging anything, so a change in the number can come only from the
    // framework running a layout.
    void layoutSubviews() override { ++layouts; }
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override
    {
        lastDirty = dirty;
        cx.setFillColor(ink);
        cx.fillRect(bounds());
    }
    int layouts = 0;
    gfx::Rect lastDirty;
    gfx::Color ink = gfx::Color::rgba(1, 0, 0);
};

// Takes a fresh image of the window's surface on each call, so it sees only what has been drawn so
// far; settle or display first. Coordinates are pixels, which equal points only at scale 1.
gfx::Color PixelAt(ui::Window& w, int x, int y)
{
    return w.surface().makeImage()->pixelColor(x, y);
}

// The tolerance of 0.02 is about five of 255 levels, enough for rounding such as 0.5 being stored
// as 127 or 128. Alpha is not compared.
void ExpectColor(const gfx::Color& c, float r, float g, float b, const char* where)
{
    EXPECT_NEAR(c.red(), r, 0.02) << where;
    EXPECT_NEAR(c.green(), g, 0.02) << where;
    EXPECT_NEAR(c.blue(), b, 0.02) << where;
}

class LayoutDrawingTest : public UiFixture {};

// Draws with a non-number once, as a screen's arithmetic gone wrong might.
class BrokenOnce : public CountingView {
public:
    using CountingView::CountingView;
    // Starts out true, so a test that wants a good first drawing must clear it before the first
    // settle.
    bool broken = true;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override
    {
        // The scale comes before the base class draws, so the fill that follows goes to a context
        // already in error and cannot leave ink behind.
        if (broken) cx.scale(0, 0);  // a singular matrix: the context is in error from here on
        CountingView::drawRect(cx, dirty);
    }
};

TEST_F(LayoutDrawingTest, AViewThatBreaksItsDrawingContextRecoversOnItsNextDrawing)
{
    auto v = ui::View::make<BrokenOnce>(gfx::Rect{0, 0, 100, 100});
    auto other = ui::View::make<CountingView>(gfx::Rect{200, 0, 100, 100});
    window->addSubview(v);
    window->addSubview(other);
    v->broken = false;
    driver->settle();  // drawn well once: the view has its cached surface
    v->broken = true;
    // Dirties only a corner, so the broken drawing happens while the rest of the view's earlier
    // drawing is still wanted.
    v->setNeedsDisplayInRect({0, 0, 10, 10});
    driver->settle();
    ExpectColor(PixelAt(*window, 250, 50), 1, 0, 0, "a neighbour still draws");
    v->broken = false;
    v->ink = gfx::Color::rgba(0, 1, 0);
    v->setNeedsDisplay();
    driver->settle();
    ExpectColor(PixelAt(*window, 50, 50), 0, 1, 0, "drawn again");
    // A third colour tells this partial redraw apart from the full green one before it: blue at
    // (5, 5) can only come from the drawing clipped to the 10 x 10 corner.
    v->ink = gfx::Color::rgba(0, 0, 1);
    v->setNeedsDisplayInRect({0, 0, 10, 10});
    driver->settle();
    ExpectColor(PixelAt(*window, 5, 5), 0, 0, 1, "partial redraw");
}

TEST_F(LayoutDrawingTest, ManyLayoutRequestsMakeOnePassPerFrame)
{
    auto v = ui::View::make<CountingView>(gfx::Rect{0, 0, 100, 100});
    auto child = ui::View::make<CountingView>(gfx::Rect{0, 0, 10, 10});
    v->addSubview(child);
    window->addSubview(v);
    driver->settle();
    // The first settle has already laid out both views, so the pass count is kept as a baseline
    // and the views' own counters go back to zero before the requests are made.
    int passes = window->layoutPassCount();
    v->layouts = child->layouts = 0;
    // Twenty requests in all, ten on each of a parent and its child. They should collapse into one
    // pass in which each view is laid out once, not one pass per view or per request.
    for (int i = 0; i < 10; ++i) {
        v->setNeedsLayout();
        child->setNeedsLayout();
    }
    EXPECT_EQ(v->layouts, 0);  // nothing happens before the frame
    driver->settle();
    EXPECT_EQ(v->layouts, 1);
    EXPECT_EQ(child->layouts, 1);
    EXPECT_EQ(window->layoutPassCount(), passes + 1);
    driver->settle();
    EXPECT_EQ(window->layoutPassCount(), passes + 1);  // no request, no pass
    // layoutIfNeeded runs it now, and the frame then has nothing left to do.
    v->setNeedsLayout();
    v->layoutIfNeeded();
    // One layout from the earlier frame plus this immediate one makes 2; the settle that follows
    // must leave it there, which shows that layoutIfNeeded also cleared the request.
    EXPECT_EQ(v->layouts, 2);
    driver->settle();
    EXPECT_EQ(v->layouts, 2);
}

TEST_F(LayoutDrawingTest, ADirtyRegionRedrawsOnlyTheViewsUnderIt)
{
    // An 8 x 8 grid of 128 x 96 views.
    std::vector<std::shared_ptr<CountingView>> grid;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // Views are stored row by row, so the one at row r and column c is grid[r * 8 + c].
            // grid[9] is row 1, column 1, with its origin at (128, 96).
            auto v = ui::View::make<CountingView>(gfx::Rect{c * 128.0f, r * 96.0f, 128, 96});
            window->addSubview(v);
            grid.push_back(v);
        }
    driver->settle();
    for (auto& v : grid) EXPECT_EQ(v->drawCount(), 1);

    // 20 x 20 around the corner where four views meet.
    window->redisplayRegion({118, 86, 20, 20});
    driver->settle();
    int drawn = 0;
    // Each view was just shown to have drawn once, so taking 1 away leaves only the drawings
    // caused by the region.
    for (auto& v : grid) drawn += v->drawCount() - 1;
    EXPECT_EQ(drawn, 4);
    // Dirty rectangles arrive in the view's own coordinates. grid[0] sits at the window's origin,
    // so its numbers match the window's; grid[9] starts at (128, 96), so its share begins at (0,
    // 0).
    EXPECT_EQ(grid[0]->lastDirty, (gfx::Rect{118, 86, 10, 10}));
    EXPECT_EQ(grid[9]->lastDirty, (gfx::Rect{0, 0, 10, 10}));
    // Stops the test here if the damage is not a single rectangle, because the next line indexes
    // into the list. The damage is the requested region itself, not four pieces cut at view edges.
    ASSERT_EQ(window->lastDamage().size(), 1u);
    EXPECT_EQ(window->lastDamage()[0], (gfx::Rect{118, 86, 20, 20}));

    // Only the dirty part of the cache is drawn again: the rest keeps the old ink.
    grid[0]->ink = gfx::Color::rgba(0, 0, 1);
    grid[0]->setNeedsDisplayInRect({0, 0, 20, 20});
    driver->settle();
    ExpectColor(PixelAt(*window, 5, 5), 0, 0, 1, "redrawn part");
    ExpectColor(PixelAt(*window, 50, 50), 1, 0, 0, "kept part");
}

// Sets its child's ink while it draws, as a box sets its label's text.
class InkingParent : public CountingView {
public:
    using CountingView::CountingView;
    // Must be set before the parent first draws, because drawRect dereferences it without a check.
    std::shared_ptr<CountingView> child;
    gfx::Color childInk = gfx::Color::rgba(1, 0, 0);
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override
    {
        CountingView::drawRect(cx, dirty);
        // The comparison keeps the parent from dirtying its child on each drawing. With the
        // default colours both are red, so the first frame marks nothing.
        if (child->ink != childInk) {
            child->ink = childInk;
            child->setNeedsDisplay();
        }
    }
};

TEST_F(LayoutDrawingTest, AViewDirtiedByAnotherOnesDrawingShowsItsNewDrawing)
{
    auto parent = ui::View::make<InkingParent>(gfx::Rect{0, 0, 100, 100});
    parent->child = ui::View::make<CountingView>(gfx::Rect{10, 10, 40, 40});
    parent->addSubview(parent->child);
    window->addSubview(parent);
    driver->settle();
    ExpectColor(PixelAt(*window, 20, 20), 1, 0, 0, "first frame");

    parent->childInk = gfx::Color::rgba(0, 0, 1);
    parent->setNeedsDisplay();
    // Calls the display step directly, so the pixel is checked after a single call. The child is
    // dirtied in the middle of that call, when its parent draws, and must still be redrawn before
    // it ends.
    window->displayIfNeeded();
    // The parent's own fill stays red, so blue at (20, 20), inside the child's 10 to 50 square,
    // can only be the child's new drawing.
    ExpectColor(PixelAt(*window, 20, 20), 0, 0, 1, "the same frame shows the child's new ink");
    window->displayIfNeeded();
    ExpectColor(PixelAt(*window, 20, 20), 0, 0, 1, "and so does the next");
}

TEST_F(LayoutDrawingTest, ComposingFollowsBackgroundsAlphaClipsTransformsAndHiddenViews)
{
    auto red = ui::View::make(gfx::Rect{0, 0, 100, 100});
    red->setBackgroundColor(gfx::Color::rgba(1, 0, 0));
    auto half = ui::View::make(gfx::Rect{100, 0, 100, 100});
    half->setBackgroundColor(gfx::Color::white());
    half->setAlpha(0.5f);
    auto clipper = ui::View::make(gfx::Rect{200, 0, 50, 50});
    clipper->setClipsToBounds(true);
    // Twice the clipper's size, so it would reach y = 100 without the clip. The check at (210, 80)
    // lies within this view but below the clipper's bottom edge at 50, and must stay black.
    auto big = ui::View::make(gfx::Rect{0, 0, 100, 100});
    big->setBackgroundColor(gfx::Color::rgba(0, 1, 0));
    clipper->addSubview(big);
    auto hidden = ui::View::make(gfx::Rect{300, 0, 100, 100});
    hidden->setBackgroundColor(gfx::Color::white());
    hidden->setHidden(true);
    auto moved = ui::View::make(gfx::Rect{400, 0, 50, 50});
    moved->setBackgroundColor(gfx::Color::rgba(0, 0, 1));
    // The frame given is 400 to 450 across and 0 to 50 down; the translation draws it at 100 to
    // 150 down. That makes (425, 125) its new middle and (425, 25) the old one.
    moved->setTransform(gfx::AffineTransform::translation(0, 100));
    for (auto& v : {red, half, clipper, hidden, moved}) window->addSubview(v);
    driver->settle();
    ExpectColor(PixelAt(*window, 50, 50), 1, 0, 0, "background");
    ExpectColor(PixelAt(*window, 150, 50), 0.5f, 0.5f, 0.5f, "half alpha over black");
    ExpectColor(PixelAt(*window, 210, 10), 0, 1, 0, "inside the clip");
    ExpectColor(PixelAt(*window, 210, 80), 0, 0, 0, "outside the clip");
    ExpectColor(PixelAt(*window, 350, 50), 0, 0, 0, "hidden");
    ExpectColor(PixelAt(*window, 425, 125), 0, 0, 1, "translated");
    ExpectColor(PixelAt(*window, 425, 25), 0, 0, 0, "where it was");

    // A view scaled to nothing, or moved to no number, draws nothing and stops nothing after it.
    auto gone = ui::View::make(gfx::Rect{500, 0, 50, 50});
    gone->setBackgroundColor(gfx::Color::white());
    gone->setTransform(gfx::AffineTransform::scale(0, 0));
    auto lost = ui::View::make(gfx::Rect{600, 0, 50, 50});
    lost->setCenter({std::nanf(""), 10});
    // Index 0 puts both views behind the rest, so they are composed first, and any trouble they
    // cause would show in the red view checked below.
    window->insertSubview(gone, 0);
    window->insertSubview(lost, 0);
    window->invalidateAll();
    driver->settle();
    // The earlier non-number was set before the view joined the window. This one changes a view
    // already in it, where the move itself has to work out what to repaint, and red must still be
    // redrawn afterwards.
    lost->setCenter({std::nanf(""), std::nanf("")});  // in the window now
    red->setNeedsDisplay();
    driver->settle();
    // The point is the middle of the frame the view was made with, the likeliest place for a view
    // scaled to nothing to be hit by mistake.
    EXPECT_NE(window->hitTest({525, 25}, nullptr).get(), gone.get());
    ExpectColor(PixelAt(*window, 525, 25), 0, 0, 0, "scaled to nothing");
    ExpectColor(PixelAt(*window, 50, 50), 1, 0, 0, "drawn after it");

    // Moving a view repaints where it was and where it is.
    red->setCenter({50, 250});
    driver->settle();
    ExpectColor(PixelAt(*window, 50, 50), 0, 0, 0, "old place");
    ExpectColor(PixelAt(*window, 50, 250), 1, 0, 0, "new place");
}

TEST_F(LayoutDrawingTest, AtTwicePixelsPerPointEveryViewDrawsTwiceAsLarge)
{
    ui::SetHeadlessScale(2);
    // The scale is shared state that would leak into later tests. A destructor restores it even
    // when the ASSERT below returns early, and being declared before the window and driver it runs
    // after they are destroyed.
    struct Back {
        ~Back() { ui::SetHeadlessScale(1); }
    } back;
    auto w = ui::Window::make({0, 0, 200, 100});
    w->setBackgroundColor(gfx::Color::black());
    // The view draws its left half in its first drawing and in a later one.
    auto v = ui::View::make<CountingView>(gfx::Rect{40, 20, 60, 40});
    w->addSubview(v);
    uitest::UiDriver drawing(*w);
    for (const char* when : {"first drawing", "redrawn"}) {
        SCOPED_TRACE(when);
        drawing.settle();
        auto image = w->surface().makeImage();
        ASSERT_EQ(image->pixelWidth(), 400);
        // At two pixels per point the view's frame of 40, 20, 60, 40 covers pixels 80 to 200
        // across and 40 to 120 down. The three samples lie just inside two opposite corners and
        // just past the second one.
        ExpectColor(image->pixelColor(81, 41), 1, 0, 0, "the view's top left corner");
        ExpectColor(image->pixelColor(198, 118), 1, 0, 0, "its bottom right corner");
        ExpectColor(image->pixelColor(202, 122), 0, 0, 0, "beyond it");
        // Makes the second time round the loop a real redraw; without it settle would have nothing
        // new to draw.
        v->setNeedsDisplay();
    }
}

// At the desktop's fractional scales views that meet in points meet in
// pixels: a band of grey views side by side over black (filled backgrounds
// and drawn ones, at fractional places and sizes) shows pure grey and pure
// black only, with no black between its ends, when first drawn, when parts of
// them are drawn again and when the band moves by a fraction of a point.
TEST_F(LayoutDrawingTest, AtFractionalScalesViewsMeetOnWholePixels)
{
    struct Back {
        ~Back() { ui::SetHeadlessScale(1); }
    } back;
    const float grey = 0.8f;
    for (float scale : {1.25f, 1.5f, 1.75f}) {
        SCOPED_TRACE(scale);
        ui::SetHeadlessScale(scale);
        auto w = ui::Window::make({0, 0, 120, 40});
        w->setBackgroundColor(gfx::Color::black());
        auto band = ui::View::make(gfx::Rect{10.3f, 10.5f, 100, 20});
        w->addSubview(band);
        std::vector<std::shared_ptr<ui::View>> parts;
        float x = 0;
        // The widths add up to the band's 100 points, and x accumulates them, so each view starts
        // exactly where the one before it ends, at 0, 13, 30.5, 51.8 and 61.7.
        for (float width : {13.0f, 17.5f, 21.3f, 9.9f, 38.3f}) {
            const gfx::Rect frame{x, 0, width, 20};
            x += width;
            // Odd positions draw their grey and even ones use a background. The partial redraws
            // further down depend on this, since parts[1] and parts[3] have to be views that draw.
            if (parts.size() % 2) {
                auto drawn = ui::View::make<CountingView>(frame);
                drawn->ink = gfx::Color::white(grey);
                parts.push_back(drawn);
            } else {
                parts.push_back(ui::View::make(frame));
                parts.back()->setBackgroundColor(gfx::Color::white(grey));
            }
            band->addSubview(parts.back());
        }
        uitest::UiDriver drawing(*w);
        // Settles and then scans the entire image, so each call judges the state left by the
        // changes made just before it.
        auto expectSharp = [&](const char* when) {
            drawing.settle();
            auto image = w->surface().makeImage();
            int blended = 0, gaps = 0;
            for (int py = 0; py < image->pixelHeight(); ++py) {
                int first = -1, last = -1;
                for (int px = 0; px < image->pixelWidth(); ++px) {
                    const float v = image->pixelColor(px, py).red();
                    // Half of one 8-bit level either way, so only the exact grey counts: 0.8 is
                    // level 204 of 255. An edge blended with black would miss both this test and
                    // the one for black.
                    const bool isGrey = std::fabs(v - grey) < 0.5f / 255;
                    blended += !isGrey && v >= 0.5f / 255;
                    if (isGrey) last = px, first = first < 0 ? px : first;
                }
                // Looks only between the first and last grey pixel of the row, so black outside
                // the band is not a gap. Rows with no grey keep first at -1 and are skipped.
                for (int px = first; first >= 0 && px <= last; ++px) gaps += image->pixelColor(px, py).red() < 0.5f / 255;
            }
            EXPECT_EQ(blended, 0) << when << ": pixels neither grey nor black";
            EXPECT_EQ(gaps, 0) << when << ": black pixels between the views";
        };
        expectSharp("first drawing");
        parts[1]->setNeedsDisplayInRect({2.2f, 3.3f, 5.1f, 7.7f});
        parts[3]->setNeedsDisplayInRect({0.6f, 0.1f, 3.3f, 19.4f});
        expectSharp("parts drawn again");
        // At scale 1.25 this is about 0.46 pixels across and 0.26 down, so the shared edges fall
        // at new fractions of a pixel and must be rounded alike again.
        band->setCenter({band->center().x + 0.37f, band->center().y + 0.21f});
        expectSharp("moved by a fraction");

        // A view thinner than a pixel keeps one, wherever it falls.
        for (float x : {3.1f, 3.5f, 3.9f}) {
            auto hairline = ui::View::make<CountingView>(gfx::Rect{x, 5, 0.4f, 30});
            w->addSubview(hairline);
            drawing.settle();
            auto image = w->surface().makeImage();
            // The expected column is the rounded left edge: 3.1 at scale 1.25 is 3.875, so column
            // 4. The row at 20 points is inside the line's 5 to 35, and the column is left of the
            // grey band.
            ExpectColor(image->pixelColor(int(std::round(x * scale)), int(20 * scale)), 1, 0, 0, "the hairline");
            hairline->removeFromSuperview();
        }
    }
}

// A view animated to no height or no width (a search bar closing) shows its
// drawing squeezed into what it still covers on the way; the window's frames
// go on being drawn.
TEST_F(LayoutDrawingTest, AViewAnimatedToNoSizeShowsItsDrawingSqueezedOnTheWay)
{
    // The test needs animations that take time on the driver's clock; an instant one would have no
    // halfway state to look at.
    ui::SetAnimationsInstant(false);
    for (const bool toNoHeight : {true, false}) {
        SCOPED_TRACE(toNoHeight ? "no height" : "no width");
        auto v = ui::View::make<CountingView>(gfx::Rect{0, 0, 100, 100});
        window->addSubview(v);
        driver->settle();
        ui::Animate(1.0, 0, ui::AnimationCurve::Linear,
                    [&] { v->setFrame(toNoHeight ? gfx::Rect{0, 0, 100, 0} : gfx::Rect{0, 0, 0, 100}); });
        // Halfway through a linear second the 100 points are down to 50, so 25 is still covered
        // and 75 is not, along whichever axis is closing.
        driver->advanceMs(500);
        ExpectColor(PixelAt(*window, 25, 25), 1, 0, 0, "the drawing, squeezed to half");
        ExpectColor(PixelAt(*window, toNoHeight ? 25 : 75, toNoHeight ? 75 : 25), 0, 0, 0, "what it no longer covers");
        // Brings the total to 1100 ms, past the end of the one-second animation.
        driver->advanceMs(600);
        ExpectColor(PixelAt(*window, 25, 25), 0, 0, 0, "gone at the end");
        v->removeFromSuperview();
    }
}

TEST_F(LayoutDrawingTest, AutoresizingKeepsMarginsThroughARotationOnEveryDevice)
{
    for (auto& profile : ui::Device::profiles()) {
        ui::Device::current().setProfile(profile);
        // Portrait is the profile's size with its sides swapped, so the expected frames below
        // follow from the same margins on each device.
        gfx::Size land = profile.screenSize, portrait{land.height, land.width};
        auto w = ui::Window::make({{0, 0}, land});
        auto vc = ui::ViewController::make();
        w->setRootViewController(vc);
        w->makeKeyAndVisible();
        auto root = vc->view();
        ASSERT_EQ(root->frame().size, land) << profile.name;

        auto topBar = ui::View::make(gfx::Rect{20, 30, land.width - 40, 50});
        topBar->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleBottomMargin);
        // Its right and bottom edges stay 20 points from the root's, as only the left and top
        // margins may change. On a 1024 x 768 screen it moves from (904, 698) to (648, 954).
        auto corner = ui::View::make(gfx::Rect{land.width - 120, land.height - 70, 100, 50});
        corner->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleTopMargin);
        auto fill = ui::View::make(gfx::Rect{10, 100, land.width - 20, land.height - 200});
        fill->setAutoresizingMask(ui::FlexibleSize);
        // With all four margins flexible and equal on opposite sides, each side takes half of the
        // change and the view stays in the middle. The division is why its centre is compared with
        // a tolerance.
        auto centred = ui::View::make(gfx::Rect{land.width / 2 - 50, land.height / 2 - 20, 100, 40});
        centred->setAutoresizingMask(ui::FlexibleMargins);
        for (auto& v : {topBar, corner, fill, centred}) root->addSubview(v);
        auto before = std::vector{topBar->frame(), corner->frame(), fill->frame(), centred->frame()};

        w->transitionToSize(portrait);
        EXPECT_EQ(w->interfaceOrientation(), ui::InterfaceOrientation::Portrait) << profile.name;
        EXPECT_EQ(topBar->frame(), (gfx::Rect{20, 30, portrait.width - 40, 50})) << profile.name;
        EXPECT_EQ(corner->frame(), (gfx::Rect{portrait.width - 120, portrait.height - 70, 100, 50})) << profile.name;
        EXPECT_EQ(fill->frame(), (gfx::Rect{10, 100, portrait.width - 20, portrait.height - 200})) << profile.name;
        EXPECT_NEAR(centred->center().x, portrait.width / 2, 0.01) << profile.name;
        EXPECT_NEAR(centred->center().y, portrait.height / 2, 0.01) << profile.name;

        // Turning back starts from the resized frames, not the original ones, so a rounding loss
        // or a margin shared out unevenly on the way would show as drift.
        w->transitionToSize(land);
        auto after = std::vector{topBar->frame(), corner->frame(), fill->frame(), centred->frame()};
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_NEAR(after[i].x(), before[i].x(), 0.01) << profile.name << " view " << i;
            EXPECT_NEAR(after[i].y(), before[i].y(), 0.01) << profile.name << " view " << i;
            EXPECT_NEAR(after[i].width(), before[i].width(), 0.01) << profile.name << " view " << i;
            EXPECT_NEAR(after[i].height(), before[i].height(), 0.01) << profile.name << " view " << i;
        }
    }
}

TEST_F(LayoutDrawingTest, ViewsOutliveTheirWindowSafely)
{
    auto kept = ui::View::make<CountingView>(gfx::Rect{0, 0, 50, 50});
    auto child = ui::View::make(gfx::Rect{0, 0, 10, 10});
    kept->addSubview(child);
    window->addSubview(kept);
    // The driver works on the window, so it is let go first. The test's own pointers then keep
    // both views alive after the window has gone.
    driver.reset();
    window.reset();
    EXPECT_EQ(kept->window(), nullptr);
    EXPECT_EQ(child->window(), nullptr);
    EXPECT_EQ(kept->superview(), nullptr);
    // These calls have no result to check: they would normally reach for the window or superview,
    // and must simply return when there is none.
    kept->setNeedsDisplay();
    kept->setNeedsLayout();
    kept->setCenter({100, 100});
    child->removeFromSuperview();
}

TEST_F(LayoutDrawingTest, ConversionsBetweenViewsAndTheWindowAreInverse)
{
    auto a = ui::View::make(gfx::Rect{100, 50, 300, 300});
    a->setBoundsOrigin({0, 40});  // scrolled down by 40
    auto b = ui::View::make(gfx::Rect{10, 60, 100, 100});
    a->addSubview(b);
    window->addSubview(a);
    // A null view means window coordinates. The x is 100 + 10, and the y is 50 + 60 less the 40
    // scrolled, giving (110, 70).
    EXPECT_EQ(b->convertPointToView({0, 0}, nullptr), (gfx::Point{110, 70}));
    EXPECT_EQ(b->convertPointFromView({110, 70}, nullptr), (gfx::Point{0, 0}));
    // The result is in a's own scrolled coordinates, so b's frame origin (10, 60) comes out
    // without the 40 taken off.
    EXPECT_EQ(a->convertRectFromView({0, 0, 10, 10}, b.get()), (gfx::Rect{10, 60, 10, 10}));
    EXPECT_EQ(window->hitTest({115, 75}, nullptr).get(), b.get());
}

TEST_F(LayoutDrawingTest, TagsAreFoundDepthFirstAndTintsAreInherited)
{
    auto a = ui::View::make(gfx::Rect{0, 0, 10, 10});
    auto b = ui::View::make(gfx::Rect{0, 0, 10, 10});
    auto c = ui::View::make(gfx::Rect{0, 0, 10, 10});
    auto d = ui::View::make(gfx::Rect{0, 0, 10, 10});
    a->addSubview(b);
    b->addSubview(c);
    a->addSubview(d);
    a->setTag(5);
    c->setTag(7);
    d->setTag(7);
    EXPECT_EQ(a->viewWithTag(5).get(), a.get());  // the view itself counts
    EXPECT_EQ(a->viewWithTag(7).get(), c.get());  // deeper but earlier
    EXPECT_EQ(a->viewWithTag(9), nullptr);

    EXPECT_EQ(c->tintColor(), ui::DefaultTintColor());
    b->setTintColor(gfx::Color::rgba(1, 0, 0));
    // The nearest ancestor with a tint decides: c takes it from b, while d, directly under a,
    // still gets the default.
    EXPECT_EQ(c->tintColor(), gfx::Color::rgba(1, 0, 0));
    EXPECT_EQ(d->tintColor(), ui::DefaultTintColor());

    // Ordering: front, back, above, below.
    a->bringSubviewToFront(b.get());
    EXPECT_EQ(a->subviews().back(), b);
    a->sendSubviewToBack(b.get());
    EXPECT_EQ(a->subviews().front(), b);
    auto e = ui::View::make(gfx::Rect{});
    a->insertSubviewAbove(e, b.get());
    EXPECT_EQ(a->subviews()[1], e);
    // Here e is already a subview, so inserting it moves it: b, e, d becomes e, b, d.
    a->insertSubviewBelow(e, b.get());
    EXPECT_EQ(a->subviews()[0], e);
}

TEST_F(LayoutDrawingTest, AnimationsStepOnTheClockAndEndAtTheirTarget)
{
    ui::SetAnimationsInstant(false);
    auto v = ui::View::make(gfx::Rect{0, 0, 100, 100});
    window->addSubview(v);
    bool done = false, finished = false;
    ui::Animate(1.0, 0, ui::AnimationCurve::Linear, [&] { v->setCenter({150, 50}); v->setAlpha(0); },
                [&](bool f) { done = true; finished = f; });
    EXPECT_EQ(v->center(), (gfx::Point{150, 50}));  // the model is there at once
    EXPECT_EQ(v->presentation().center, (gfx::Point{50, 50}));
    driver->advanceMs(500);
    // Half of the way from 50 to 150. The slack of 3 points, like 0.03 of alpha, equals 30 ms of
    // this animation, room for the clock's steps.
    EXPECT_NEAR(v->presentation().center.x, 100, 3);
    EXPECT_NEAR(v->presentation().alpha, 0.5, 0.03);
    EXPECT_FALSE(done);
    driver->advanceMs(600);
    EXPECT_TRUE(done);
    EXPECT_TRUE(finished);
    EXPECT_EQ(v->presentation().center, (gfx::Point{150, 50}));
    EXPECT_EQ(ui::RunningAnimationCount(), 0);

    // The begin/commit form, and a second animation taking over unfinished.
    std::vector<bool> ends;
    ui::BeginAnimations();
    ui::SetAnimationDuration(1.0);
    ui::SetAnimationDidStop([&](bool f) { ends.push_back(f); });
    v->setCenter({300, 50});
    ui::CommitAnimations();
    driver->advanceMs(200);
    // Takes over 200 ms into a one-second animation of the same property, so the first one's
    // handler is told false. The new one runs its half second to the end and reports true, which
    // gives the order checked below.
    ui::Animate(0.5, [&] { v->setCenter({0, 0}); }, [&](bool f) { ends.push_back(f); });
    driver->advanceMs(1000);
    EXPECT_EQ(ends, (std::vector<bool>{false, true}));
    EXPECT_EQ(v->presentation().center, (gfx::Point{0, 0}));
}

} // namespace
