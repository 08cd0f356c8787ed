// The progress alert sits in the middle of the screen over a blocking
// backdrop, is cancelled only where its style allows, and follows quarter
// turns of the device.

#include "widgets/MyProgressAlert.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Screen.h"
#include "support/widgets/WindowFixture.h"

namespace {

// Each case goes through show(), which builds an alert, puts it on the root view and lets 600 ms
// pass, so checks run against what is then on screen. The tests act on the alert by taps, by
// calling its button's action or by device turns, and judge the result by looking up views by
// class name and by the cancel counter. That counter belongs to the fixture, so the alerts made by
// show() share it within a test. An alert is taken down by a cancel, by dismissAnimated or by its
// last owner letting go.
class ProgressAlertTest : public widgettest::WindowFixture {
protected:
    std::shared_ptr<MyProgressAlert> show(int style)
    {
        auto alert = MyProgressAlert::make(style);
        // Both texts and the progress are set whatever the style, so a part found hidden later is
        // hidden by the style and not for want of content.
        alert->setTopLabelText("Exporting Song.mid");
        alert->setMiddleLabelText("Starting in 3 s");
        alert->setProgress(0.4f);
        alert->showCenteredOnScreen(*root->view(), [this](MyProgressAlert&) { ++cancels; });
        driver->advanceMs(600);
        return alert;
    }
    // Not cleared by show(), so a test that shows several alerts in turn has to zero it before
    // each one.
    int cancels = 0;
};

TEST_F(ProgressAlertTest, EachStyleShowsItsPartsAndIsCancelledOnlyWhereAllowed)
{
    struct Case {
        int style;
        // The first four flags say which parts are visible; cancellable says whether a cancel by
        // either route is honoured. Style 1, for example, shows the middle text and the Cancel
        // button but neither progress bar nor spinner.
        bool middle, progress, cancel, spinner, cancellable;
    } cases[] = {
        {0, false, true, true, false, true},
        {1, true, false, true, false, true},
        {2, false, false, false, true, false},
        {3, false, true, false, false, false},
    };
    for (const auto& c : cases) {
        // The two routes need an alert each, since a cancel that is honoured closes it.
        for (bool byTapOutside : {false, true}) {
            cancels = 0;
            auto alert = show(c.style);
            auto& content = *alert->content();
            EXPECT_FALSE(content.topTextLabel->isHidden()) << c.style;
            EXPECT_EQ(!content.middleTextLabel->isHidden(), c.middle) << c.style;
            EXPECT_EQ(!content.progressView->isHidden(), c.progress) << c.style;
            EXPECT_EQ(!content.cancelButton->isHidden(), c.cancel) << c.style;
            EXPECT_EQ(!content.activityIndicator->isHidden(), c.spinner) << c.style;
            EXPECT_EQ(content.activityIndicator->isAnimating(), c.spinner) << c.style;

            if (byTapOutside)
                driver->tap({20, 20});
            else if (c.cancel)
                EXPECT_TRUE(driver->tapTitle("Cancel"));
            else
                content.cancelButtonAction();  // the notification, as a hidden button would post it
            driver->advanceMs(300);
            // An allowed cancel must report once and take the popover away; a refused one must do
            // neither. For style 2 the count stays 0 and the popover is still found, so the
            // comparison with nullptr gives false, equal to cancellable.
            EXPECT_EQ(cancels, c.cancellable ? 1 : 0) << c.style << (byTapOutside ? " outside" : " cancel");
            EXPECT_EQ(driver->findByClass("QLPopoverView") == nullptr, c.cancellable) << c.style;
            // For styles 2 and 3 this is what closes the alert; for 0 and 1, already cancelled, it
            // is a second dismissal that must do no harm. The next round needs a screen with no
            // alert or backdrop left over.
            alert->dismissAnimated(false);
            alert.reset();
            driver->advanceMs(600);
            EXPECT_EQ(driver->findByClass("QLPopoverView"), nullptr);
            EXPECT_EQ(driver->findByClass("MyBlockedActivityView"), nullptr) << c.style;
        }
    }
}

TEST_F(ProgressAlertTest, ACancelReachesOnlyTheAlertWhoseButtonWasTapped)
{
    // A counter apart from the fixture's, so that the callbacks of the two alerts can be told from
    // each other.
    int heldCancels = 0;
    auto held = MyProgressAlert::make(0);  // still its owner's, shown behind
    held->showCenteredOnScreen(*root->view(), [&](MyProgressAlert&) { ++heldCancels; });
    auto tapped = show(1);
    tapped->content()->cancelButtonAction();
    driver->advanceMs(300);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(heldCancels, 0);
    // The alert behind must still answer after the front one was cancelled: heldCancels goes from
    // 0 to 1 while cancels stays at 1.
    held->content()->cancelButtonAction();
    driver->advanceMs(300);
    EXPECT_EQ(heldCancels, 1);
    EXPECT_EQ(cancels, 1);
    tapped.reset();
    held.reset();
    driver->advanceMs(600);
}

TEST_F(ProgressAlertTest, SitsInTheMiddleOverABackdropThatBlocksTheScreen)
{
    for (const char* device : {"ipad", "iphone"}) {
        useDevice(device);
        int taps = 0;
        auto button = ui::Button::make(ui::ButtonType::System, {10, 10, 80, 40});
        button->setTitle("Behind");
        button->addAction([&](ui::Control&, const ui::Event*) { ++taps; }, ui::ControlEventTouchUpInside);
        root->view()->addSubview(button);
        auto alert = show(0);
        const gfx::Rect box = alert->popoverController()->popoverFrame();
        const gfx::Rect screen = ui::Screen::main().bounds();
        EXPECT_NEAR(box.midX(), screen.midX(), 8) << device;
        EXPECT_NEAR(box.midY(), screen.midY(), 8) << device;
        EXPECT_TRUE(driver->renderPNG(::testing::TempDir() + "progress-alert-" + device + ".png"));
        // tapTitle reports that a view with the title was found and its place tapped, even though
        // the button never gets the touch; the unchanged taps count is the real check.
        EXPECT_TRUE(driver->tapTitle("Behind"));  // lands on the alert's cover, not on the button
        EXPECT_EQ(taps, 0) << device;
        alert->dismissAnimated(false);
    }
}

TEST_F(ProgressAlertTest, AQuarterTurnRebuildsAndRecentresAHalfTurnDoesNot)
{
    auto& device = ui::Device::current();
    device.setOrientation(ui::DeviceOrientation::LandscapeLeft);
    auto alert = show(1);
    // Held weakly so that the test does not keep the old controller alive: expired() then proves
    // that it was both replaced and released.
    std::weak_ptr<QLPopoverController> first = alert->popoverController();

    device.setOrientation(ui::DeviceOrientation::LandscapeRight);  // first report after showing: rebuilt
    driver->settle();
    std::weak_ptr<QLPopoverController> second = alert->popoverController();
    EXPECT_TRUE(first.expired());
    device.setOrientation(ui::DeviceOrientation::LandscapeLeft);   // the same side: stays
    device.setOrientation(ui::DeviceOrientation::FaceUp);          // ignored
    driver->settle();
    // Had the controller been swapped, second.lock() would give null or a different object and the
    // comparison would fail.
    EXPECT_EQ(alert->popoverController(), second.lock());

    // Screen and window take their new size before the turn is reported, so the rebuilt alert is
    // centred in portrait measures: 768 / 2 = 384 and 1024 / 2 = 512.
    ui::Screen::main().setBounds({0, 0, 768, 1024});
    window->transitionToSize({768, 1024});
    device.setOrientation(ui::DeviceOrientation::Portrait);
    driver->advanceMs(600);
    EXPECT_TRUE(second.expired());
    const gfx::Rect box = alert->popoverController()->popoverFrame();
    EXPECT_NEAR(box.midX(), 384, 8);
    EXPECT_NEAR(box.midY(), 512, 8);
    EXPECT_TRUE(alert->popoverController()->isPopoverVisible());

    // Dismissed by its owner, a later turn does not bring it back.
    alert->dismissAnimated(false);
    // Portrait to landscape is a quarter turn, the kind that rebuilds an alert still on show.
    device.setOrientation(ui::DeviceOrientation::LandscapeLeft);
    driver->advanceMs(600);
    EXPECT_EQ(driver->findByClass("QLPopoverView"), nullptr);
    // Neither the rebuilds nor the owner's own dismissal may count as a cancel by the user.
    EXPECT_EQ(cancels, 0);
}

} // namespace
