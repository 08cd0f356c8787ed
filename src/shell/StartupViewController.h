#pragma once
// The waiting screen shown while the Documents folder is read at start: a
// black overlay with a spinner and "Please wait while collecting files...".
// A moment after it has appeared it asks the delegate for the main screen.

#include "platform/ui/ViewController.h"

#include <memory>

class MyBlockedActivityView;

class StartupViewController : public ui::ViewController {
public:
    // How long after appearing the main screen is made, so the overlay shows first.
    static constexpr double kLoadDelaySeconds = 0.1;

    StartupViewController() = default;
    ~StartupViewController() override;
    std::string className() const override { return "StartupViewController"; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void displayBlockedActivityView(ui::View& view);
    void removeBlockedActivityView(ui::View& view);
    void callAppDelegateLoadViewController();

private:
    std::shared_ptr<MyBlockedActivityView> mBlockedActivityView;
    bool mLoadRequested = false;
};
