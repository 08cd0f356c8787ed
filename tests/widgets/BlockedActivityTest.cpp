// The blocking overlay swallows every touch, runs one rescan at a time and
// gives the screen back afterwards.

#include "widgets/MyBlockedActivityView.h"
#include "widgets/ORVTableViewControllerWithBlockedActivityView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/widgets/WindowFixture.h"

namespace {

// The fixture puts a counting button on a screen that can show the blocking overlay, and an
// observer counts rescan notifications and keeps the object sent with them. Tests move the
// driver's clock in steps to see when the overlay, the rescan and the return of touch happen.
// Others place overlays directly on the window, above the screen's view, and check that the
// button's tap count stays put until they are removed. The spinner is tested apart, through the
// life of its owning object.
class BlockedActivityTest : public widgettest::WindowFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the window used below belongs to it.
        WindowFixture::SetUp();
        screen = ui::ViewController::make<ORVTableViewControllerWithBlockedActivityView>();
        window->setRootViewController(screen);
        button = ui::Button::make(ui::ButtonType::System, {100, 100, 200, 44});
        button->setTitle("Edit");
        button->addAction([this](ui::Control&, const ui::Event*) { ++taps; }, ui::ControlEventTouchUpInside);
        screen->view()->addSubview(button);
        token = fnd::NotificationCenter::defaultCenter().addObserver(
            kRescanFilesNotificationName, nullptr, [this](const fnd::Notification& n) {
                ++rescans;
                lastObject = n.object;
            });
        driver->settle();
    }
    std::shared_ptr<ORVTableViewControllerWithBlockedActivityView> screen;
    std::shared_ptr<ui::Button> button;
    fnd::ObserverToken token;
    int taps = 0, rescans = 0;
    // It starts at an address that is neither null nor the model, so the later comparison can only
    // succeed if the notification delivered its object.
    const void* lastObject = &taps;
};

TEST_F(BlockedActivityTest, OneRescanAtATimeAfterTheOverlayWasDrawn)
{
    int model = 0;
    ASSERT_TRUE(screen->displayBlockedActivityAndReorganizeFiles(*screen->view(), &model));
    // The first request is still pending, so this one is refused. It passes a null object, which
    // would show up in lastObject if it ran after all.
    EXPECT_FALSE(screen->displayBlockedActivityAndReorganizeFiles(*screen->view(), nullptr));
    driver->settle();
    auto* label = dynamic_cast<ui::Label*>(driver->findByTag(kBlockedActivityLabelTag));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Please wait while reorganizing \nfiles...");
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    // Settling draws the overlay but must not start the rescan, so the user sees the message
    // before the work begins.
    EXPECT_EQ(rescans, 0);

    // The two steps bracket a delay of about 100 ms: nothing at 99 ms after settling, exactly one
    // rescan by 101 ms.
    driver->advanceMs(99);
    EXPECT_EQ(rescans, 0);
    driver->advanceMs(2);
    EXPECT_EQ(rescans, 1);
    EXPECT_EQ(lastObject, &model);
    EXPECT_FALSE(screen->isBlockedActivityShown());
    EXPECT_EQ(driver->findByClass("MyBlockedActivityView"), nullptr);
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    // The extra wait gives a wrongly queued second rescan time to show itself.
    driver->advanceMs(500);
    EXPECT_EQ(rescans, 1);  // the refused second call ran none
    EXPECT_TRUE(driver->tapTitle("Edit"));
    EXPECT_EQ(taps, 1);
}

TEST_F(BlockedActivityTest, TouchesAnywhereOnTheOverlayReachNothingBelow)
{
    for (float alpha : {0.4f, 0.0f}) {  // a backdrop blocks also while it fades in from nothing
        auto backdrop = ui::View::make<MyBlockedActivityView>(window->bounds(), alpha);
        window->addSubview(backdrop);
        driver->settle();
        // The first point is the centre of the button, whose frame runs from 100 to 300 across and
        // 100 to 144 down; the other two lie near opposite corners of the window.
        for (gfx::Point p : {gfx::Point{200, 122}, gfx::Point{5, 5}, gfx::Point{1000, 700}}) {
            // The hit must be the backdrop itself, even at alpha 0, where a plain view would
            // usually be passed over by hit testing.
            EXPECT_EQ(window->hitTest(p, nullptr).get(), backdrop.get());
            driver->tap(p);
        }
        EXPECT_EQ(taps, 0) << alpha;
        backdrop->removeFromSuperview();
    }
    auto overlay = ui::View::make<MyBlockedActivityView>(window->bounds());
    window->addSubview(overlay);
    driver->settle();
    EXPECT_NE(driver->findByTitle("Please wait..."), nullptr);
    driver->tap({200, 122});
    EXPECT_EQ(taps, 0);
    overlay->removeFromSuperview();
    // The same tap now counts, which proves that the point really lies on the button and that the
    // zeros above came from the overlay.
    driver->tap({200, 122});
    EXPECT_EQ(taps, 1);
}

TEST_F(BlockedActivityTest, TheSpinnerTurnsWhereItWasPutAndLeavesWithItsOwner)
{
    ui::View* parent = screen->view().get();
    auto spinner = std::make_unique<MyActivityIndicator>(parent, gfx::Point{200, 300});
    // Holding the view separately keeps it valid after the spinner is destroyed, so its final
    // state can be read.
    auto view = spinner->activityIndicator();
    // The point given is the centre: with a side of 31, 200 - 15.5 = 184.5 and 300 - 15.5 = 284.5.
    EXPECT_EQ(view->frame(), (gfx::Rect{184.5f, 284.5f, 31, 31}));
    EXPECT_EQ(view->superview(), parent);
    EXPECT_TRUE(view->isAnimating());
    const int phase = view->phase();
    driver->advanceMs(500);
    EXPECT_NE(view->phase(), phase);
    // Destroying the owner must both stop the animation and detach the view, although another
    // handle to the view still exists.
    spinner.reset();
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->superview(), nullptr);
}

} // namespace
