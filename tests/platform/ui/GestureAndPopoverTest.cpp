// Tap recognisers (one and two taps, one waiting for the other) and the
// popover's dismissal by a tap outside.

#include "UiFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ViewController.h"

namespace {

// Logs the phase alone, so the order of entries shows how a recogniser's action falls between what
// the view is told. Moves are not overridden and leave no entry. The log is held by reference and
// must live as long as touches can reach the view.
class Recording : public ui::View {
public:
    Recording(gfx::Rect f, Log& log) : View(f), mLog(log) {}
    void touchesBegan(const ui::TouchSet&, const ui::Event*) override { mLog.add("began"); }
    void touchesEnded(const ui::TouchSet&, const ui::Event*) override { mLog.add("ended"); }
    void touchesCancelled(const ui::TouchSet&, const ui::Event*) override { mLog.add("cancelled"); }

private:
    Log& mLog;
};

class GestureTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        parent = ui::View::make(gfx::Rect{0, 0, 600, 600});
        // Lies 100 points in from the parent's corner, so a tap at (150,150) in the window is
        // (50,50) in here.
        child = std::make_shared<Recording>(gfx::Rect{100, 100, 200, 200}, log);
        parent->addSubview(child);
        window->addSubview(parent);
        single = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { log.add("single"); });
        doubleTap = std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { log.add("double"); });
        doubleTap->setNumberOfTapsRequired(2);
        // Holds the single tap back until the double tap can no longer happen. With doubleTap
        // taken away, as a later test does, "single" comes at once on the touch up.
        single->requireGestureRecognizerToFail(doubleTap);
        // On the parent: they see the touches of the child below them.
        parent->addGestureRecognizer(single);
        parent->addGestureRecognizer(doubleTap);
    }
    Log log;
    std::shared_ptr<ui::View> parent;
    std::shared_ptr<Recording> child;
    std::shared_ptr<ui::TapGestureRecognizer> single, doubleTap;
};

TEST_F(GestureTest, ASingleTapWaitsForTheDoubleTapToFail)
{
    driver->tap({150, 150});
    EXPECT_EQ(log.joined(), "began cancelled");  // recognised, held for the double tap
    // The wait ends between the two checks: at 200 ms the single tap is still held, at 400 ms it
    // has fired.
    driver->advanceMs(200);
    EXPECT_EQ(log.joined(), "began cancelled");
    driver->advanceMs(200);
    EXPECT_EQ(log.joined(), "began cancelled single");
    // The recogniser sits on the parent but answers in the coordinates of the view it is given:
    // (150,150) less the child's origin (100,100).
    EXPECT_EQ(single->locationInView(child.get()), (gfx::Point{50, 50}));
}

TEST_F(GestureTest, ADoubleTapFiresOnceAndTheSingleTapNever)
{
    driver->tap({150, 150});
    driver->advanceMs(100);
    // Only 100 ms later and (2,1) points away, so the two touches make one double tap. The long
    // wait after it gives a wrongly held "single" time to show up.
    driver->tap({152, 151});
    driver->advanceMs(1000);
    // On the second tap the action runs first and the view hears "cancelled" after it.
    EXPECT_EQ(log.joined(), "began cancelled began double cancelled");
    // Both are ready for the next gesture.
    log.lines.clear();
    driver->tap({150, 150});
    driver->advanceMs(1000);
    EXPECT_EQ(log.joined(), "began cancelled single");
}

TEST_F(GestureTest, MovementFailsATapAndARecogniserMayLeaveTouchesToTheView)
{
    // Travels 50 points but stays inside the child, which covers 100 to 300. No recogniser claims
    // the touch, so the view gets its "ended" and no "cancelled".
    driver->drag({150, 150}, {200, 150}, 3);
    driver->advanceMs(1000);
    EXPECT_EQ(log.joined(), "began ended");

    log.lines.clear();
    // With nothing left to wait for, the single tap fires inside the touch up, ahead of the
    // "ended" the view is now allowed to get.
    parent->removeGestureRecognizer(doubleTap.get());
    single->setCancelsTouchesInView(false);
    driver->tap({150, 150});
    EXPECT_EQ(log.joined(), "began single ended");
    // A disabled recogniser sees nothing.
    log.lines.clear();
    single->setEnabled(false);
    time.advanceMs(1000);
    driver->tap({150, 150});
    EXPECT_EQ(log.joined(), "began ended");
}

struct PopoverRecorder : ui::PopoverControllerDelegate {
    bool allow = true;
    int asked = 0, dismissed = 0;
    // The comma counts the question first and then returns allow, so a refusal is counted as well.
    bool popoverControllerShouldDismissPopover(ui::PopoverController&) override { return ++asked, allow; }
    void popoverControllerDidDismissPopover(ui::PopoverController&) override { ++dismissed; }
};

class PopoverTest : public UiFixture {};

TEST_F(PopoverTest, ATapOutsideAsksTheDelegateAndPassthroughViewsStillWork)
{
    auto root = ui::ViewController::make();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto pass = ui::Button::make(ui::ButtonType::System, {900, 700, 100, 40});
    pass->setTitle("Through");
    int through = 0;
    pass->addAction([&](ui::Control&, const ui::Event*) { ++through; }, ui::ControlEventTouchUpInside);
    root->view()->addSubview(pass);

    auto content = ui::ViewController::make();
    content->setPreferredContentSize({300, 200});
    auto popover = std::make_shared<ui::PopoverController>(content);
    auto delegate = std::make_shared<PopoverRecorder>();
    popover->setDelegate(delegate);
    popover->setPassthroughViews({pass});
    // The rectangle is in the button's coordinates: its top edge is the button's, at y 700 in the
    // window, which the check on maxY relies on.
    popover->presentPopoverFromRect({0, 0, 40, 40}, *pass, ui::PopoverArrowDown, false);
    driver->settle();
    ASSERT_TRUE(popover->isPopoverVisible());
    gfx::Rect f = popover->popoverFrame();
    EXPECT_EQ(f.size, (gfx::Size{300, 200}));
    EXPECT_LE(f.maxY(), 700);  // above its source, the arrow pointing down
    EXPECT_EQ(content->appearState(), ui::ViewController::AppearState::Appeared);

    // Outside the popover, yet the button gets the tap and the popover stays, because the button
    // is a passthrough view.
    driver->tapTitle("Through");
    EXPECT_EQ(through, 1);
    EXPECT_TRUE(popover->isPopoverVisible());

    driver->tap(f.center());  // inside: nothing
    delegate->allow = false;
    driver->tap({50, 50});
    // One question from three taps: neither the button nor the inside of the popover led to one.
    EXPECT_EQ(delegate->asked, 1);
    EXPECT_TRUE(popover->isPopoverVisible());
    delegate->allow = true;
    driver->tap({50, 50});
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(delegate->dismissed, 1);
    EXPECT_EQ(content->appearState(), ui::ViewController::AppearState::Disappeared);

    // By code: no questions, no notice.
    popover->presentPopoverFromRect({0, 0, 40, 40}, *pass, ui::PopoverArrowAny, false);
    popover->dismissPopoverAnimated(false);
    EXPECT_FALSE(popover->isPopoverVisible());
    // Still the two taps outside, one refused and one allowed. Closing by code added to neither
    // count.
    EXPECT_EQ(delegate->asked, 2);
    EXPECT_EQ(delegate->dismissed, 1);
}

} // namespace
