// The popover controller presents its content, closes on a tap outside
// unless modal, keeps passthrough views touchable and cleans up after itself.

#include "widgets/QLPopoverController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "support/widgets/WindowFixture.h"

#include <string>
#include <vector>

namespace {

// The content controller logs its appearance callbacks and answers with an adjustable size, while
// the delegate counts how often it is asked and told about a dismissal. Each test presents the
// popover from a rectangle in the root view and then taps, presses keys, resizes, dismisses or
// releases it. Two paths are kept apart: a tap outside or Escape asks the delegate, then tells it,
// whereas a dismissal by code does not tell it. The callback log and the content's parent pointer
// show whether a closed popover left anything behind.
class Content : public QLPopoverContentViewController {
public:
    std::optional<gfx::Size> contentSizeForViewInPopover() const override { return size; }
    void viewWillAppear(bool) override { log.push_back("willAppear"); }
    void viewDidAppear(bool) override { log.push_back("didAppear"); }
    void viewWillDisappear(bool) override { log.push_back("willDisappear"); }
    void viewDidDisappear(bool) override { log.push_back("didDisappear"); }
    std::optional<gfx::Size> size = gfx::Size{200, 120};
    std::vector<std::string> log;
};

struct Delegate : QLPopoverControllerDelegate {
    bool allow = true;
    int asked = 0, told = 0;
    std::shared_ptr<QLPopoverController>* owner = nullptr;  // released when told, as owners do
    // The comma counts the question first and then returns the answer, so refusals are counted
    // too.
    bool popoverControllerShouldDismissPopover(QLPopoverController&) override { return ++asked, allow; }
    void popoverControllerDidDismissPopover(QLPopoverController&) override
    {
        ++told;
        // This may drop the last outside handle while the popover is still inside this very call,
        // so the popover has to survive its own callback.
        if (owner) owner->reset();
    }
};

class PopoverControllerTest : public widgettest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        content = ui::ViewController::make<Content>();
        popover = QLPopoverController::make(content);
        popover->setDelegate(&delegate);
    }
    void present()
    {
        // Only the upward arrow is permitted, which puts the box below the anchor, with its top at
        // y = 140.
        popover->presentPopoverFromRect({400, 100, 40, 40}, *root->view(), ui::PopoverArrowUp, true);
        driver->settle();
    }
    std::shared_ptr<Content> content;
    std::shared_ptr<QLPopoverController> popover;
    Delegate delegate;
};

TEST_F(PopoverControllerTest, ATapOutsideAsksTellsAndClosesATapInsideDoesNot)
{
    present();
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(content->qlParentPopoverController(), popover.get());
    // The box adds margins of 15 and content insets of 4 on both sides: 200 + 2 * 19 = 238 and 120
    // + 2 * 19 = 158.
    EXPECT_EQ(popover->popoverFrame().size, (gfx::Size{238, 158}));
    driver->tap({420, 200});  // inside the box
    driver->settle();
    EXPECT_EQ(delegate.asked, 0);

    delegate.allow = false;
    driver->tap({900, 700});
    driver->settle();
    // A refusal costs one question and leaves the popover open, ready to be asked again by the
    // next tap.
    EXPECT_EQ(delegate.asked, 1);
    EXPECT_TRUE(popover->isPopoverVisible());

    delegate.allow = true;
    delegate.owner = &popover;
    // The delegate empties the popover member during the dismissal, so from then on only this weak
    // handle may be used.
    std::weak_ptr<QLPopoverController> weak = popover;
    driver->tap({900, 700});
    // The clock is moved on by 300 ms so that the dismissal can end and its last references be
    // released before the checks.
    driver->advanceMs(300);
    EXPECT_EQ(delegate.told, 1);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(driver->findByClass("QLPopoverView"), nullptr);
    EXPECT_EQ(content->log, (std::vector<std::string>{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
    EXPECT_EQ(content->qlParentPopoverController(), nullptr);
}

TEST_F(PopoverControllerTest, EscapeIsATapOutsideAndAModalPopoverLetsItPass)
{
    present();
    delegate.allow = false;
    // The key counts as handled even when the delegate refuses, so it does not travel on to
    // something behind the popover.
    EXPECT_TRUE(driver->pressKey({ui::Key::Escape}));
    EXPECT_EQ(delegate.asked, 1);
    EXPECT_TRUE(popover->isPopoverVisible());
    delegate.allow = true;
    driver->pressKey({ui::Key::Escape});
    driver->advanceMs(300);
    EXPECT_EQ(delegate.told, 1);
    EXPECT_FALSE(popover->isPopoverVisible());

    popover->setModal(true);
    present();
    // A modal popover neither closes on the key nor consumes it, hence the false result.
    EXPECT_FALSE(driver->pressKey({ui::Key::Escape}));
    EXPECT_TRUE(popover->isPopoverVisible());
}

TEST_F(PopoverControllerTest, AViewThatGoesWhileItsPopoverShowsIsNotReachedWhenThePopoverCloses)
{
    auto host = ui::View::make(gfx::Rect{0, 0, 1024, 768});
    root->view()->addSubview(host);
    popover->setOverlayFrame({});  // no overlay: the tap recogniser goes on the presenting view
    popover->presentPopoverFromRect({400, 100, 40, 40}, *host, ui::PopoverArrowUp, true);
    driver->settle();
    ASSERT_TRUE(popover->isPopoverVisible());
    std::weak_ptr<ui::View> gone = host;
    // Removing the host from its parent and resetting the local handle takes away both strong
    // handles the test knows of; a popover holding a third would fail the assertion below.
    host->removeFromSuperview();
    host.reset();
    ASSERT_TRUE(gone.expired()) << "the popover holds the view it was shown in only weakly";
    gone.reset();  // the view's memory goes with its last handle
    // Closing normally detaches the recogniser from the presenting view, which no longer exists
    // here, so the popover must cope with an expired handle.
    popover->dismissPopoverAnimated(false);
    driver->settle();
    EXPECT_FALSE(popover->isPopoverVisible());
}

TEST_F(PopoverControllerTest, AModalPopoverClosesOnlyByItsOwner)
{
    popover->setModal(true);
    present();
    // No tap recogniser is installed at all, so the outside tap below cannot even raise the
    // question to the delegate.
    EXPECT_EQ(popover->tapGesture(), nullptr);
    driver->tap({900, 700});
    driver->settle();
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(delegate.asked + delegate.told, 0);
    popover->dismissPopoverAnimated(false);
    driver->settle();
    EXPECT_FALSE(popover->isPopoverVisible());
    EXPECT_EQ(driver->findByClass("QLPopoverView"), nullptr);
    EXPECT_EQ(delegate.told, 0);  // code dismisses without telling
}

TEST_F(PopoverControllerTest, APassthroughViewStaysTouchable)
{
    int taps = 0;
    auto button = ui::Button::make(ui::ButtonType::System, {800, 650, 120, 44});
    button->setTitle("Play");
    button->addAction([&](ui::Control&, const ui::Event*) { ++taps; }, ui::ControlEventTouchUpInside);
    root->view()->addSubview(button);
    // The passthrough list is set before presenting; the button lies well outside the box, where a
    // tap would otherwise ask to dismiss.
    popover->setPassthroughViews({button});
    present();
    EXPECT_TRUE(driver->tapTitle("Play"));
    driver->settle();
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(delegate.asked, 0);
}

TEST_F(PopoverControllerTest, ZeroContentSizeShrinksTheShownBoxAndTheNextShowingUsesTheDefault)
{
    present();
    // The new size applies to the popover already on screen, without presenting it again.
    popover->setPopoverContentSize({300, 50});
    driver->settle();
    EXPECT_EQ(popover->view()->contentSize(), (gfx::Size{300, 50}));
    present();  // a size the owner set stays
    EXPECT_EQ(popover->view()->contentSize(), (gfx::Size{300, 50}));
    // Zero has two effects: the visible box takes it literally, and the owner's size of 300 by 50
    // is forgotten, so the next showing goes back to the content's own 200 by 120.
    popover->setPopoverContentSize({0, 0});
    driver->settle();
    EXPECT_EQ(popover->view()->contentSize(), (gfx::Size{0, 0}));
    present();
    EXPECT_EQ(popover->view()->contentSize(), (gfx::Size{200, 120}));
}

TEST_F(PopoverControllerTest, DefaultSizeFallsBackToTheViewThenToTheDevice)
{
    // The order is the content's answer, then its view's size, then a device default of 282 wide
    // and 400 or 800 high. The iPhone ignores the answer, so 320 by 1100 gives way to the view's
    // 150 by 90, while the iPad takes it over the view's 10 by 10.
    struct Case {
        const char* device;
        std::optional<gfx::Size> answer;
        gfx::Size viewSize;
        gfx::Size expected;
    } cases[] = {
        {"ipad", gfx::Size{320, 1100}, {10, 10}, {320, 1100}},  // a real answer on the iPad
        {"iphone", gfx::Size{320, 1100}, {150, 90}, {150, 90}}, // no answer on the iPhone
        {"iphone", std::nullopt, {0, 0}, {282, 400}},
        {"ipad", std::nullopt, {0, 0}, {282, 800}},
    };
    for (const auto& c : cases) {
        useDevice(c.device);
        auto item = ui::ViewController::make<Content>();
        item->size = c.answer;
        // The view's size is set before presenting because it is the fallback that the popover
        // reads when no answer counts.
        item->view()->setFrame({0, 0, c.viewSize.width, c.viewSize.height});
        auto p = QLPopoverController::make(item);
        p->presentPopoverFromRect({10, 10, 10, 10}, *root->view(), ui::PopoverArrowAny, false);
        EXPECT_EQ(p->popoverContentSize(), c.expected) << c.device << " " << c.viewSize.width;
    }
}

TEST_F(PopoverControllerTest, ReleasingAShownPopoverRemovesItAtOnce)
{
    ui::SetAnimationsInstant(false);
    present();
    // With animations taking real time, the clock has to pass the opening one so that didAppear is
    // logged before the release.
    driver->advanceMs(300);
    EXPECT_TRUE(popover->isPopoverVisible());
    // Releasing the last handle without dismissing must do the whole clean-up: take the view away,
    // send both disappearance callbacks and clear the content's pointer, which would otherwise
    // dangle.
    popover.reset();
    driver->settle();
    EXPECT_EQ(driver->findByClass("QLPopoverView"), nullptr);
    EXPECT_EQ(content->log, (std::vector<std::string>{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
    EXPECT_EQ(content->qlParentPopoverController(), nullptr);
}

} // namespace
