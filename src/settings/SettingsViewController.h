#pragma once
// The Settings screen: a grouped table of every setting, presented modally
// by the main screen's Settings button inside a MyORVUINavigationController
// (a form sheet on the iPad, full screen on the iPhone); the option screens
// are pushed on that navigation stack and Done closes the whole screen.
//
// This first form is the titled screen with its Done button; the sections,
// rows and option screens follow.

#include "widgets/ORVTableViewControllerWithBlockedActivityView.h"

class SettingsViewController : public ORVTableViewControllerWithBlockedActivityView {
public:
    SettingsViewController();
    std::string className() const override { return "SettingsViewController"; }

    void viewDidLoad() override;
    // Closes the Settings screen.
    void doneButtonAction();
};
