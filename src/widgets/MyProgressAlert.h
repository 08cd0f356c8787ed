#pragma once
// A small alert with labels, a progress bar or spinner and a Cancel button,
// shown as an arrowless popover in the middle of the screen over a dimmed
// backdrop that blocks the rest of it. The audio export and the cloud
// import show it with a progress bar (style 0), the delay before playback
// with two labels (style 1); styles 2 (spinner) and 3 (bar, no Cancel)
// cannot be cancelled.
//
// Made with `make`, given its texts, shown once, updated, then closed by the
// caller (dismissAnimated) or by the user through the cancel block, and
// released; releasing it takes the backdrop away.

#include "platform/foundation/ObserverList.h"
#include "platform/ui/Device.h"
#include "widgets/MyBlockedActivityView.h"
#include "widgets/MyProgressAlertViewController.h"
#include "widgets/QLPopoverController.h"

#include <functional>
#include <memory>
#include <string>

class MyProgressAlert : public QLPopoverControllerDelegate, public std::enable_shared_from_this<MyProgressAlert> {
public:
    using CancelBlock = std::function<void(MyProgressAlert&)>;
    // Styles 0 to 3; any other number counts as 0.
    static std::shared_ptr<MyProgressAlert> make(int style);
    ~MyProgressAlert() override;
    MyProgressAlert(const MyProgressAlert&) = delete;
    MyProgressAlert& operator=(const MyProgressAlert&) = delete;

    void setTopLabelText(const std::string& text);
    void setMiddleLabelText(const std::string& text);
    void setCancelButtonText(const std::string& text);
    void setCancelButtonTintColor(const gfx::Color& color);
    // 0 to 1 on the bar.
    void setProgress(float progress);
    void setMiddleLabelHidden(bool hidden);
    void setProgressHidden(bool hidden);
    void setCancelButtonHidden(bool hidden);
    // Hiding stops the spinner, showing starts it.
    void setActivityIndicatorHidden(bool hidden);
    // The content keeps its width and ends where the Cancel button begins.
    void setSizeToNoCancelButton();
    void setAllowBlockedBackgroundAnimation(bool on) { allowBlockedBackgroundAnimation = on; }
    int tag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }

    void showCenteredOnScreen(ui::View& parentView, CancelBlock cancelBlock);
    // The backdrop stays until the alert is released.
    void dismissAnimated(bool animated);

    bool popoverControllerShouldDismissPopover(QLPopoverController& popover) override;
    void popoverControllerDidDismissPopover(QLPopoverController& popover) override;

    int style() const { return mStyle; }
    bool allowsDismissal() const { return mbAllowDisimissal; }
    const std::shared_ptr<MyProgressAlertViewController>& content() const { return myProgressAlertViewController; }
    const std::shared_ptr<QLPopoverController>& popoverController() const { return m_thePopoverController; }

private:
    explicit MyProgressAlert(int style);
    void setUpPopover();
    void setUpStyle();
    void presentCentered();
    void cancel();
    void orientationChanged();

    bool mbAllowDisimissal = true;
    std::shared_ptr<QLPopoverController> m_thePopoverController;
    std::shared_ptr<ui::View> mParentView;
    ui::DeviceOrientation mPreviousOrientation = ui::DeviceOrientation::Unknown;
    std::shared_ptr<MyProgressAlertViewController> myProgressAlertViewController;
    int mStyle = 0;
    std::weak_ptr<MyBlockedActivityView> mBlockedBackgroundView;  // owned by the parent view
    int mCountShowCalls = 0;
    bool mbShown = false;  // shown and neither dismissed nor cancelled
    bool allowBlockedBackgroundAnimation = true;
    int mTag = 0;
    CancelBlock theCancelBlock;
    fnd::ObserverToken mCancelObservation, mOrientationObservation;
};
