#pragma once
// The navigation controller every modal screen is presented in: it turns
// with the device and keeps the status bar as the user's setting asks for
// the new orientation.

#include "platform/ui/NavigationController.h"

class MyORVUINavigationController : public ui::NavigationController {
public:
    using ui::NavigationController::NavigationController;
    std::string className() const override { return "MyORVUINavigationController"; }

    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override { return ui::OrientationMaskAll; }
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation to, double duration) override;
    // On a phone the bar follows its own orientation once the turn is under way.
    void viewWillTransitionToSize(gfx::Size size, ui::TransitionCoordinator& coordinator) override;
};
