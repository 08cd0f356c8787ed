#pragma once
// The content of the progress alert: a top and a middle label, a progress
// bar, a spinner and a Cancel button, from the layout
// "MyProgressAlertViewController". The Cancel button posts the cancel
// notification; the alert that shows this content decides what it means.

#include "platform/ui/NamedLayout.h"
#include "widgets/QLPopoverContentViewController.h"

#include <memory>

namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
class ProgressView;
} // namespace ui

inline constexpr const char* kMyProgressAlertViewControllerCancelNotification =
    "MyProgressAlertViewControllerCancelNotification";

class MyProgressAlertViewController : public QLPopoverContentViewController {
public:
    std::string className() const override { return "MyProgressAlertViewController"; }
    void loadView() override;
    void viewDidLoad() override;
    void connectOutlet(const std::string& name, const std::shared_ptr<ui::View>& view) override;
    void connectAction(const std::string& name, ui::Control& sender, const ui::Event* event) override;

    void cancelButtonAction();
    gfx::Size alertViewSize();

    std::shared_ptr<ui::Label> topTextLabel, middleTextLabel;
    std::shared_ptr<ui::Button> cancelButton;
    std::shared_ptr<ui::ProgressView> progressView;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicator;
};
