/*
 * Decides anew on each turn whether the status bar is hidden, along two routes: the rotation
 * callback takes the coming orientation from its argument, the size transition reads it from the
 * bar inside the animation block. ShouldHideStatusBar is told only whether that orientation is
 * portrait.
 */
#include "widgets/MyORVUINavigationController.h"

#include "platform/ui/Device.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TransitionCoordinator.h"
#include "util/DeviceTests.h"

namespace {

bool IsPortraitOrientation(ui::InterfaceOrientation o)
{
    return o == ui::InterfaceOrientation::Portrait || o == ui::InterfaceOrientation::PortraitUpsideDown;
}

} // namespace

void MyORVUINavigationController::willRotateToInterfaceOrientation(ui::InterfaceOrientation to, double duration)
{
    ui::NavigationController::willRotateToInterfaceOrientation(to, duration);
    ui::StatusBar::shared().setHidden(ShouldHideStatusBar(IsPortraitOrientation(to)));
}

void MyORVUINavigationController::viewWillTransitionToSize(gfx::Size size, ui::TransitionCoordinator& coordinator)
{
    ui::NavigationController::viewWillTransitionToSize(size, coordinator);
    // On a pad this route ends after the base class has run and leaves the bar alone.
    if (ui::Device::current().isPad())
        return;
    coordinator.animateAlongsideTransition(
        [] {
            auto& bar = ui::StatusBar::shared();
            bar.setHidden(ShouldHideStatusBar(IsPortraitOrientation(bar.orientation())));
        },
        {});
}
