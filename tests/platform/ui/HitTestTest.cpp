// Which view a touch lands on, and where it goes from there.

#include "UiFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"

namespace {

// Logs each phase as name, phase and number of touches, such as "v.beganx1", and keeps where the
// touches were. The overrides do not call View's own, so a touch handled here goes no further up
// the chain.
class TouchView : public ui::View {
public:
    TouchView(gfx::Rect f, Log& log, std::string name) : View(f), mLog(log), mName(std::move(name)) {}
    void touchesBegan(const ui::TouchSet& t, const ui::Event*) override { record("began", t); }
    void touchesMoved(const ui::TouchSet& t, const ui::Event*) override { record("moved", t); }
    void touchesEnded(const ui::TouchSet& t, const ui::Event*) override { record("ended", t); }
    void touchesCancelled(const ui::TouchSet& t, const ui::Event*) override { record("cancelled", t); }
    // Filled in step, one entry per touch in each phase, so one index means the same touch and
    // phase in all three lists.
    std::vector<gfx::Point> locations, previous;
    std::vector<int> tapCounts;

private:
    void record(const char* what, const ui::TouchSet& t)
    {
        mLog.add(mName + "." + what + "x" + std::to_string(t.size()));
        for (auto& touch : t) {
            locations.push_back(touch->locationInView(this));
            previous.push_back(touch->previousLocationInView(this));
            tapCounts.push_back(touch->tapCount());
        }
    }
    Log& mLog;
    std::string mName;
};

class HitTestTest : public UiFixture {};

TEST_F(HitTestTest, SkipsHiddenTransparentAndNonInteractiveViewsButNotNearlyTransparentOnes)
{
    // The last two alpha cases pin the limit between 0.009 and 0.01. As a float 0.01 is slightly
    // less than the double 0.01, so a limit compared in double could turn the "alpha 0.01" case
    // around.
    struct Case {
        const char* name;
        std::function<void(ui::View&)> change;
        bool hitsTop;
    } cases[] = {
        {"plain", [](ui::View&) {}, true},
        {"hidden", [](ui::View& v) { v.setHidden(true); }, false},
        {"alpha 0", [](ui::View& v) { v.setAlpha(0); }, false},
        {"alpha 0.009", [](ui::View& v) { v.setAlpha(0.009f); }, false},
        {"alpha 0.01", [](ui::View& v) { v.setAlpha(0.01f); }, true},
        {"interaction off", [](ui::View& v) { v.setUserInteractionEnabled(false); }, false},
    };
    for (auto& c : cases) {
        auto base = ui::View::make(gfx::Rect{0, 0, 300, 300});
        auto top = ui::View::make(gfx::Rect{50, 50, 100, 100});
        base->addSubview(top);
        window->addSubview(base);
        c.change(*top);
        // The point lies in both views, since top covers 50 to 150. When top does not count, the
        // touch must fall to base and not to the window.
        auto hit = window->hitTest({100, 100}, nullptr);
        EXPECT_EQ(hit.get(), c.hitsTop ? top.get() : base.get()) << c.name;
        // Takes the pair out again so that views of one case do not pile up under the next.
        base->removeFromSuperview();
    }
}

TEST_F(HitTestTest, ChildrenOutsideTheirParentAreNotHitAndTransformsAreFollowed)
{
    auto parent = ui::View::make(gfx::Rect{100, 100, 100, 100});
    auto outside = ui::View::make(gfx::Rect{150, 0, 100, 100});  // sticks out to the right
    parent->addSubview(outside);
    window->addSubview(parent);
    EXPECT_EQ(window->hitTest({220, 150}, nullptr).get(), window.get());
    EXPECT_EQ(window->hitTest({170, 150}, nullptr).get(), parent.get());
    EXPECT_EQ(window->hitTest({195, 150}, nullptr).get(), parent.get());

    // Scaled by 2 about its centre (150,150): it now covers 50..250.
    parent->setTransform(gfx::AffineTransform::scale(2, 2));
    EXPECT_EQ(window->hitTest({60, 60}, nullptr).get(), parent.get());
    // A null view stands for the window's coordinates. (60,60) is 90 short of the centre at 150;
    // halved by the scale that is 45, and 50 - 45 = 5 in the parent's own coordinates.
    EXPECT_EQ(parent->convertPointFromView({60, 60}, nullptr), (gfx::Point{5, 5}));
    EXPECT_EQ(window->hitTest({45, 45}, nullptr).get(), window.get());
}

TEST_F(HitTestTest, AnOverlayThatSwallowsTouchesKeepsThemFromTheButtonUnderIt)
{
    auto button = ui::Button::make(ui::ButtonType::System, {100, 100, 100, 40});
    button->setTitle("Play");
    int presses = 0;
    button->addAction([&](ui::Control&, const ui::Event*) { ++presses; }, ui::ControlEventTouchUpInside);
    window->addSubview(button);
    // Shows that the button works before anything covers it, so the unchanged count below is the
    // overlay's doing.
    driver->tapTitle("Play");
    EXPECT_EQ(presses, 1);

    Log log;
    auto overlay = std::make_shared<TouchView>(gfx::Rect{0, 0, 1024, 768}, log, "overlay");
    // Added last, so it is in front of the button. The tap at (150,120) is the button's centre and
    // inside both.
    window->addSubview(overlay);
    driver->tap({150, 120});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(log.joined(), "overlay.beganx1 overlay.endedx1");

    // With interaction off the overlay lets them through.
    overlay->setUserInteractionEnabled(false);
    driver->tap({150, 120});
    EXPECT_EQ(presses, 2);
}

TEST_F(HitTestTest, TouchPhasesLocationsTapCountsAndSeveralFingers)
{
    Log log;
    auto v = std::make_shared<TouchView>(gfx::Rect{100, 100, 400, 400}, log, "v");
    // Needed for the second finger to arrive, as the last part of this test shows.
    v->setMultipleTouchEnabled(true);
    window->addSubview(v);

    int a = driver->touchDown({110, 120});
    int b = driver->touchDown({300, 300});
    driver->touchMove(a, {130, 140});
    driver->touchUp(a);
    driver->touchCancel(b);
    // Two fingers are down at once, yet each entry says x1: every driver call reports only the
    // finger it changes.
    EXPECT_EQ(log.joined(), "v.beganx1 v.beganx1 v.movedx1 v.endedx1 v.cancelledx1");
    // Index 2 is the move, after the two "began" entries. (130,140) less the view's origin
    // (100,100) gives (30,40), and the touch down at (110,120) gives the previous (10,20).
    EXPECT_EQ(v->locations[2], (gfx::Point{30, 40}));
    EXPECT_EQ(v->previous[2], (gfx::Point{10, 20}));
    // A touch leaves the window's count by being cancelled as well as by being lifted.
    EXPECT_EQ(window->activeTouchCount(), 0u);

    // Taps close in place and time count up; a pause starts again at one.
    v->tapCounts.clear();
    driver->tap({200, 200});
    driver->tap({205, 200});
    time.advanceMs(500);
    driver->tap({205, 200});
    // Every tap leaves two entries, its began and its ended. The second tap, 5 points off, counts
    // as 2 in both; after the 500 ms pause the third is back at 1.
    EXPECT_EQ(v->tapCounts, (std::vector<int>{1, 1, 2, 2, 1, 1}));

    // A view that takes one touch ignores a second finger.
    log.lines.clear();
    v->setMultipleTouchEnabled(false);
    int c = driver->touchDown({150, 150});
    int d = driver->touchDown({250, 250});
    // The ignored finger stays ignored to its end: lifting it while the first is down logs
    // nothing.
    driver->touchUp(d);
    driver->touchUp(c);
    EXPECT_EQ(log.joined(), "v.beganx1 v.endedx1");
}

TEST_F(HitTestTest, AViewRemovedOrHiddenWhileTouchedIsCancelled)
{
    // Both rounds act on the parent and not on the touched view, so the cancel has to reach views
    // further down the tree.
    for (bool hide : {false, true}) {
        Log log;
        auto parent = ui::View::make(gfx::Rect{0, 0, 500, 500});
        auto v = std::make_shared<TouchView>(gfx::Rect{100, 100, 100, 100}, log, "v");
        parent->addSubview(v);
        window->addSubview(parent);
        int id = driver->touchDown({150, 150});
        if (hide) parent->setHidden(true);
        else parent->removeFromSuperview();
        // The finger is still on the screen for the driver, but the view has had its cancel and
        // must hear no move and no end.
        driver->touchMove(id, {160, 160});
        driver->touchUp(id);
        EXPECT_EQ(log.joined(), "v.beganx1 v.cancelledx1") << (hide ? "hidden" : "removed");
        EXPECT_EQ(window->activeTouchCount(), 0u);
        // For the hidden round, where the parent is still in the window. The other round has taken
        // it out already.
        parent->removeFromSuperview();
    }
}

TEST_F(HitTestTest, UnhandledTouchesTravelUpTheResponderChain)
{
    Log log;
    auto outer = std::make_shared<TouchView>(gfx::Rect{0, 0, 400, 400}, log, "outer");
    auto inner = ui::View::make(gfx::Rect{10, 10, 100, 100});  // a plain view handles nothing
    outer->addSubview(inner);
    window->addSubview(outer);
    // Lands on inner, which covers 10 to 110. The log shows both phases being handed on to its
    // superview.
    driver->tap({50, 50});
    EXPECT_EQ(log.joined(), "outer.beganx1 outer.endedx1");
}

} // namespace
