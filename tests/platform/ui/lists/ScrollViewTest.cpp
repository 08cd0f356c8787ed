/*
 * Tests a scroll view through driver touches and calls from code, on a virtual clock. A delegate
 * logs the stages of each drag as short words, and can also rewrite the point where a flick will
 * stop. The fixture shows a 400 by 300 view over content 1000 high, so offsets run from 0 to 700
 * unless a test changes the content or insets. Animations finish at once by default, which lets
 * most tests check the final offset straight after a touch; those about motion switch this off and
 * advance the clock themselves.
 */
#include "../UiFixture.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

namespace {

// Words go into the log in call order, so one joined string checks both which callbacks came and
// their sequence. Scroll callbacks are only counted, as their number depends on how many steps a
// move takes.
struct ScrollLog : ui::ScrollViewDelegate {
    Log log;
    int scrolls = 0;
    void scrollViewDidScroll(ui::ScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { log.add("begin"); }
    // `target` is passed by reference: writing to it changes where the content comes to rest. With
    // `stopAt` unset it is left as the view worked it out.
    void scrollViewWillEndDragging(ui::ScrollView&, gfx::Point v, gfx::Point& target) override
    {
        velocity = v;
        if (stopAt) target = *stopAt;
    }
    // "end+" means the content goes on moving after the finger lifts, "end" that it stays where it
    // was let go.
    void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override { log.add(decelerate ? "end+" : "end"); }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { log.add("stopped"); }
    gfx::Point velocity;
    std::optional<gfx::Point> stopAt;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override { log.add("animated"); }
};

// A plain view that records the touches it is given.
struct TouchedView : ui::View {
    using View::View;
    // Must be set before the first touch, as the handlers use it unchecked.
    Log* log = nullptr;
    void touchesBegan(const ui::TouchSet&, const ui::Event*) override { log->add("began"); }
    void touchesEnded(const ui::TouchSet&, const ui::Event*) override { log->add("ended"); }
    void touchesCancelled(const ui::TouchSet&, const ui::Event*) override { log->add("cancelled"); }
};

class ScrollViewTest : public UiFixture {
protected:
    // The view sits at 100,100 in the window, so a content point appears at its own position plus
    // 100 less the offset. Driver touches are in window coordinates.
    void SetUp() override
    {
        UiFixture::SetUp();
        scroll = ui::View::make<ui::ScrollView>(gfx::Rect{100, 100, 400, 300});
        scroll->setContentSize({400, 1000});
        scroll->setDelegate(&events);
        window->addSubview(scroll);
        driver->settle();
    }
    std::shared_ptr<ui::ScrollView> scroll;
    ScrollLog events;
};

TEST_F(ScrollViewTest, DragMovesTheContentAndStopsAtItsEdges)
{
    // The finger goes up 200 and the offset grows by the full 200: the distance that first made it
    // a drag is not lost.
    driver->drag({300, 350}, {300, 150});
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{0, 200}));
    EXPECT_EQ(events.log.joined(), "begin end");
    EXPECT_GT(events.scrolls, 1);
    EXPECT_FALSE(scroll->isDragging());

    driver->drag({300, 120}, {300, 390});  // past the top
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{0, 0}));
    // Three drags of 280 points ask for 840, more than the 700 available, so the last one runs
    // into the bottom edge.
    driver->drag({300, 390}, {300, 110});
    driver->drag({300, 390}, {300, 110});
    driver->drag({300, 390}, {300, 110});
    EXPECT_EQ(scroll->contentOffset(), (gfx::Point{0, 700}));  // content 1000 - height 300
    // Content narrower than the view does not scroll sideways.
    driver->drag({400, 200}, {150, 200});
    EXPECT_EQ(scroll->contentOffset().x, 0);
}

TEST_F(ScrollViewTest, IndicatorShowsWhereTheContentIsWhileDragging)
{
    // The indicator is itself a subview, present only during a drag, so the tests find it by
    // counting subviews.
    size_t before = scroll->subviews().size();
    int id = driver->touchDown({300, 350});
    driver->touchMove(id, {300, 250});
    ASSERT_EQ(scroll->subviews().size(), before + 1);  // vertical only: the content is no wider
    // The frame is in content coordinates, which is why the offset of 100 is part of the expected
    // y. The bar is 87.6 high, leaving 208.4 of track; a seventh of that is 29.8, so y is about
    // 131.8.
    auto bar = scroll->subviews().back()->frame();
    // 296 points of track, a bar of 296 * 296 / 1000, 100 of 700 points down.
    EXPECT_EQ(bar.x(), 400 - 3 - 2);
    EXPECT_NEAR(bar.height(), 296.0f * 296 / 1000, 0.01);
    EXPECT_NEAR(bar.y(), 100 + 2 + 100.0f / 700 * (296 - bar.height()), 0.01);
    driver->touchUp(id);
    EXPECT_EQ(scroll->subviews().size(), before);
    scroll->setShowsVerticalScrollIndicator(false);
    driver->drag({300, 350}, {300, 250});
    EXPECT_EQ(scroll->subviews().size(), before);
}

TEST_F(ScrollViewTest, TouchesOnTheContent)
{
    Log log;
    auto plain = ui::View::make<TouchedView>(gfx::Rect{0, 0, 400, 100});
    plain->log = &log;
    scroll->addSubview(plain);
    int presses = 0;
    auto button = ui::Button::make(ui::ButtonType::System, {0, 150, 200, 44});
    button->setTitle("Go");
    button->addAction([&](ui::Control&, const ui::Event*) { ++presses; }, ui::ControlEventTouchUpInside);
    scroll->addSubview(button);
    driver->settle();

    // A tap goes to the view; a small wobble is still a tap.
    driver->drag({200, 150}, {204, 153});
    // The finger moved 4 across and 3 down, too little to count as a drag, so the view gets an
    // ordinary end.
    EXPECT_EQ(log.joined(), "began ended");
    EXPECT_EQ(scroll->contentOffset().y, 0);
    // A drag takes the touch from the view.
    log.lines.clear();
    driver->drag({200, 190}, {200, 120});
    // Once the scroll view takes over, the content view sees a cancel and no end, so it cannot
    // mistake the drag for a tap.
    EXPECT_EQ(log.joined(), "began cancelled");
    EXPECT_EQ(scroll->contentOffset().y, 70);
    // A control keeps its touch: no scroll.
    scroll->setContentOffset({0, 0});
    driver->settle();
    // Window y 272 is content y 172, inside the button's 150 to 194. The finger lifts at 162,
    // still inside, so the press counts.
    driver->drag({150, 272}, {150, 262});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    // The content moved with the offset: the button is hit where it now is.
    scroll->setContentOffset({0, 100});
    driver->settle();
    EXPECT_TRUE(driver->tapTitle("Go"));
    EXPECT_EQ(presses, 2);
    // Scrolling off: the drag reaches the view.
    scroll->setScrollEnabled(false);
    log.lines.clear();
    scroll->setContentOffset({0, 0});
    driver->settle();
    // The same drag as the one cancelled above, now delivered to the view through to its end.
    driver->drag({200, 190}, {200, 120});
    EXPECT_EQ(log.joined(), "began ended");
}

TEST_F(ScrollViewTest, OffsetsByCodeAreHeldToTheContent)
{
    // The cases run in order on one view: the NaN case expects 10 because the case before it left
    // the offset there. A coordinate that is not finite must never end up in the offset.
    struct Case {
        gfx::Point asked, expected;
    } cases[] = {
        {{0, 250}, {0, 250}}, {{0, -40}, {0, 0}},  {{0, 5000}, {0, 700}},
        {{30, 10}, {0, 10}},  {{0, NAN}, {0, 10}}, {{INFINITY, 20}, {0, 20}},
    };
    for (auto& c : cases) {
        scroll->setContentOffset(c.asked);
        EXPECT_EQ(scroll->contentOffset(), c.expected) << c.asked.x << "," << c.asked.y;
    }
    // Insets widen the range at both ends: 20 on top allows -20, and 50 at the bottom allows 1000
    // - 300 + 50 = 750.
    scroll->setContentInset({20, 0, 50, 0});
    scroll->setContentOffset({0, -100});
    EXPECT_EQ(scroll->contentOffset().y, -20);
    scroll->setContentOffset({0, 5000});
    EXPECT_EQ(scroll->contentOffset().y, 750);
    // Shrinking the content pulls the offset back.
    scroll->setContentInset({});
    // The new end is 500 - 300 = 200, and the offset must come back to it without being set again.
    scroll->setContentSize({400, 500});
    EXPECT_EQ(scroll->contentOffset().y, 200);
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesTheLeast)
{
    // The view shows 300 points. In the second case the rectangle ends at 450, so 450 - 300 gives
    // 150; in the last it ends at 1040, which asks for 740 and is held to 700.
    struct Case {
        float from;
        gfx::Rect rect;
        float expected;
    } cases[] = {
        {0, {0, 100, 10, 50}, 0},      // already shown
        {0, {0, 400, 10, 50}, 150},    // below: its bottom at the bottom edge
        {500, {0, 400, 10, 50}, 400},  // above: its top at the top edge
        {0, {0, 600, 10, 500}, 600},   // taller than the view: its top
        {0, {0, 990, 10, 50}, 700},    // past the end: held to the content
    };
    for (auto& c : cases) {
        // Each case starts from its own offset, so their order does not matter.
        scroll->setContentOffset({0, c.from});
        scroll->scrollRectToVisible(c.rect, false);
        EXPECT_EQ(scroll->contentOffset().y, c.expected) << c.from << " " << c.rect.y();
    }
}

TEST_F(ScrollViewTest, AnimatedOffsetStepsOnTheClock)
{
    // Must come before the animated call, which would otherwise jump to its end. SetUp turns
    // instant animations on again for the next test.
    ui::SetAnimationsInstant(false);
    scroll->setContentOffset({0, 300}, true);
    // Nothing moves until the clock does.
    EXPECT_EQ(scroll->contentOffset().y, 0);
    driver->advanceMs(100);
    float mid = scroll->contentOffset().y;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 300);
    // The end of an animation is reported once it arrives, not while it runs.
    EXPECT_EQ(events.log.joined(), "");
    driver->advanceMs(400);
    EXPECT_EQ(scroll->contentOffset().y, 300);
    EXPECT_EQ(events.log.joined(), "animated");
    // A drag stops a running animation where it is.
    scroll->setContentOffset({0, 0}, true);
    driver->advanceMs(50);
    float at = scroll->contentOffset().y;
    // The finger moves down 30, which takes 30 off the offset the animation had reached.
    driver->drag({300, 200}, {300, 230}, 1);
    // Time enough for the old animation to finish, had it still been running; the offset must not
    // creep on towards 0.
    driver->advanceMs(500);
    EXPECT_EQ(scroll->contentOffset().y, at - 30);
}

TEST_F(ScrollViewTest, ScrolledFramesShowWhatAFullRepaintShows)
{
    scroll->setBackgroundColor(gfx::Color::white());
    // Each block has its own colour and place, so a strip left over from an earlier offset or
    // copied to the wrong spot differs from the full repaint.
    for (int i = 0; i < 10; ++i) {
        auto v = ui::View::make<ui::View>(gfx::Rect{float(i * 30), float(i * 100), 120, 60});
        v->setBackgroundColor(gfx::Color::rgba(i / 10.0f, 1 - i / 10.0f, 0.5f));
        scroll->addSubview(v);
    }
    driver->settle();
    // Small and large steps, a half-point offset, the very end and a jump back, each drawn over
    // what the one before left on the surface.
    for (float y : {7.0f, 95.0f, 350.0f, 351.5f, 700.0f, 20.0f}) {
        scroll->setContentOffset({0, y});
        driver->settle();  // composes only the damage
        auto shown = window->surface().makeImage();
        // Redraws everything at the same offset, as the reference for the partial frame just
        // captured.
        window->invalidateAll();
        driver->settle();
        auto full = window->surface().makeImage();
        int diffs = 0;
        // The sampled area reaches 10 points beyond the view on each side, so drawing that spills
        // over its edges is caught too.
        for (int py = 90; py < 410; py += 3)
            for (int px = 90; px < 510; px += 7)
                diffs += !(shown->pixelColor(px, py) == full->pixelColor(px, py));
        EXPECT_EQ(diffs, 0) << "offset " << y;
    }
}

// A finger moving 30 points per 10 ms, let go at once or after resting.
void Flick(UiFixture& f, uitest::UiDriver& d, gfx::Point from, float dy, int64_t restMs = 0)
{
    (void)f;
    // The distance is split evenly over four moves 10 ms apart: -120 gives 30 points a move, or
    // 3000 a second, while 60 gives only 15 a move.
    int id = d.touchDown(from);
    for (int i = 1; i <= 4; ++i) {
        d.advanceMs(10);
        d.touchMove(id, {from.x, from.y + dy * i / 4});
    }
    // Time passes with the finger down and still, so the earlier moves no longer count as speed
    // when it lifts.
    if (restMs) d.advanceMs(restMs);
    d.touchUp(id);
}

TEST_F(ScrollViewTest, AFlickCarriesTheContentOn)
{
    // Long enough that the flick ends by itself: the furthest offset is now 4700.
    scroll->setContentSize({400, 5000});
    Flick(*this, *driver, {300, 350}, -120);  // 30 points per 10 ms upwards
    // The velocity is that of the offset, not of the finger: a finger going up gives a positive y.
    EXPECT_EQ(events.velocity, (gfx::Point{0, 3000}));
    EXPECT_EQ(events.log.joined(), "begin end+ stopped");
    EXPECT_EQ(scroll->contentOffset().y, 120 + 3000 * ui::ScrollView::kFlickSeconds);

    // A finger that rested before it was lifted sends nothing on.
    events.log.lines.clear();
    Flick(*this, *driver, {300, 350}, 60, 200);
    EXPECT_EQ(events.log.joined(), "begin end");
    // 1170 is where the first flick ended, 120 + 3000 * 0.35. Written out as a number, it has to
    // change along with kFlickSeconds.
    EXPECT_EQ(scroll->contentOffset().y, 1170 - 60);

    // The delegate may choose where it stops; the edges hold.
    events.log.lines.clear();
    events.stopAt = gfx::Point{0, 123};
    // Dragging from 1110 to 990 and flinging 1050 further would pass the top and stop at 0, so
    // resting at 123 shows that the delegate's choice was used.
    Flick(*this, *driver, {300, 350}, 120);
    EXPECT_EQ(scroll->contentOffset().y, 123);
    events.stopAt = gfx::Point{0, -500};
    Flick(*this, *driver, {300, 350}, 120);
    EXPECT_EQ(scroll->contentOffset().y, 0);
}

TEST_F(ScrollViewTest, DecelerationStepsOnTheClockAndATouchStopsIt)
{
    scroll->setContentSize({400, 5000});
    // Switched off before the finger lifts, so that the content slows down over time and can be
    // looked at on the way.
    ui::SetAnimationsInstant(false);
    Flick(*this, *driver, {300, 350}, -120);
    EXPECT_TRUE(scroll->isDecelerating());
    driver->advanceMs(200);
    float mid = scroll->contentOffset().y;
    EXPECT_GT(mid, 120);
    EXPECT_LT(mid, 120 + 3000 * ui::ScrollView::kFlickSeconds);
    // 1200 ms in all since the finger lifted, by when the content must rest exactly where the
    // instant flick puts it.
    driver->advanceMs(1000);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(scroll->contentOffset().y, 120 + 3000 * ui::ScrollView::kFlickSeconds);
    EXPECT_EQ(events.log.joined(), "begin end+ stopped");

    scroll->setContentOffset({0, 0});
    events.log.lines.clear();
    Flick(*this, *driver, {300, 350}, -120);
    driver->advanceMs(100);
    float at = scroll->contentOffset().y;
    // A move of exactly the threshold already counts as a drag, and takes just that distance off
    // the offset where the content was caught.
    driver->drag({300, 200}, {300, 200 + ui::ScrollView::kDragThreshold}, 1);  // the content is caught
    driver->advanceMs(1000);
    EXPECT_EQ(scroll->contentOffset().y, at - ui::ScrollView::kDragThreshold);
    // No "stopped" for the deceleration that was cut short: the new "begin" takes its place, and
    // the second drag ends without carrying on.
    EXPECT_EQ(events.log.joined(), "begin end+ begin end");
}

} // namespace
