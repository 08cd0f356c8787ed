/*
 * Runs a progress box in a popover over a dimmed backdrop and reports its cancellation through one
 * block. make builds the content and subscribes to the cancel and orientation notifications;
 * showCenteredOnScreen stores the parent and the block, lays the backdrop and calls
 * presentCentered. When the device changes between portrait and landscape, the popover is replaced
 * and presented again if mbShown still holds. The content's Cancel and the popover's own dismissal
 * both clear mbShown, drop the popover and call the block. The backdrop goes only in the
 * destructor, so the owner must release the alert to uncover the screen.
 */
#include "widgets/MyProgressAlert.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Screen.h"

namespace {

constexpr float kBackdropAlpha = 0.4f;
constexpr double kBackdropFadeSeconds = 0.5;
// How far the anchor sits from the centre beyond half the alert, so that the
// box, placed off the anchor by its arrow margin, lands in the middle.
constexpr float kAnchorOffset = 24;

bool IsPortraitPair(ui::DeviceOrientation o)
{
    return o == ui::DeviceOrientation::Portrait || o == ui::DeviceOrientation::PortraitUpsideDown;
}

bool IsLandscapePair(ui::DeviceOrientation o)
{
    return o == ui::DeviceOrientation::LandscapeLeft || o == ui::DeviceOrientation::LandscapeRight;
}

} // namespace

std::shared_ptr<MyProgressAlert> MyProgressAlert::make(int style)
{
    std::shared_ptr<MyProgressAlert> alert(new MyProgressAlert(style));
    // Subscribed here rather than in the constructor, since a weak pointer needs the owning
    // shared_ptr first. A strong one in the handlers would keep the alert alive through its own
    // observations.
    std::weak_ptr<MyProgressAlert> weak = alert;
    auto& centre = fnd::NotificationCenter::defaultCenter();
    // Its own content's Cancel only: another alert's is not this one's to answer.
    alert->mCancelObservation = centre.addObserver(kMyProgressAlertViewControllerCancelNotification,
                                                   alert->myProgressAlertViewController.get(), [weak](const fnd::Notification&) {
            if (auto self = weak.lock()) self->cancel();
        });
    alert->mOrientationObservation =
        centre.addObserver(ui::kDeviceOrientationDidChangeNotification, nullptr, [weak](const fnd::Notification&) {
            if (auto self = weak.lock()) self->orientationChanged();
        });
    return alert;
}

// Styles outside 0 to 3 fall back to 0, so 4 and -1 both keep the content as it loaded.
MyProgressAlert::MyProgressAlert(int style) : mStyle(style >= 0 && style <= 3 ? style : 0)
{
    myProgressAlertViewController = ui::ViewController::make<MyProgressAlertViewController>();
    // Called for its effect: the labels, buttons and frame used below exist once the view has
    // loaded.
    myProgressAlertViewController->view();
    // The popover comes before the style, because style 3 resizes it.
    setUpPopover();
    setUpStyle();
}

MyProgressAlert::~MyProgressAlert()
{
    mCancelObservation.reset();
    mOrientationObservation.reset();
    if (auto backdrop = mBlockedBackgroundView.lock()) {
        // The closures hold the backdrop themselves and do not capture this, as the fade outlives
        // the alert.
        auto remove = [backdrop](bool) {
            if (auto* parent = backdrop->superview()) parent->sendSubviewToBack(backdrop.get());
            backdrop->removeFromSuperview();
        };
        if (allowBlockedBackgroundAnimation)
            ui::Animate(kBackdropFadeSeconds, [backdrop] { backdrop->setAlpha(0); }, remove);
        else
            remove(true);
    }
}

void MyProgressAlert::setUpPopover()
{
    if (m_thePopoverController) {
        // With the delegate gone first, replacing the popover cannot be taken for a dismissal by
        // the user and run the cancel block.
        m_thePopoverController->setDelegate(nullptr);
        m_thePopoverController->dismissPopoverAnimated(true);
        m_thePopoverController.reset();
    }
    m_thePopoverController = QLPopoverController::make(myProgressAlertViewController);
    m_thePopoverController->setPopoverContentSize(myProgressAlertViewController->view()->frame().size);
    m_thePopoverController->setDelegate(this);
    m_thePopoverController->setMbDisplayArrow(false);
}

void MyProgressAlert::setUpStyle()
{
    // Styles 2 and 3 have no Cancel button and also refuse dismissal: clearing mbAllowDisimissal
    // stops cancel() and answers no when the popover asks.
    switch (mStyle) {
    case 1:
        setMiddleLabelHidden(false);
        setProgressHidden(true);
        break;
    case 2:
        setProgressHidden(true);
        setCancelButtonHidden(true);
        setActivityIndicatorHidden(false);
        mbAllowDisimissal = false;
        break;
    case 3:
        setCancelButtonHidden(true);
        setSizeToNoCancelButton();
        mbAllowDisimissal = false;
        break;
    default:
        break;  // style 0 keeps the content as it loaded
    }
}

void MyProgressAlert::setTopLabelText(const std::string& text)
{
    myProgressAlertViewController->topTextLabel->setText(text);
}

void MyProgressAlert::setMiddleLabelText(const std::string& text)
{
    myProgressAlertViewController->middleTextLabel->setText(text);
}

void MyProgressAlert::setCancelButtonText(const std::string& text)
{
    myProgressAlertViewController->cancelButton->setTitle(text, ui::ControlStateNormal);
}

void MyProgressAlert::setCancelButtonTintColor(const gfx::Color& color)
{
    myProgressAlertViewController->cancelButton->setTintColor(color);
}

void MyProgressAlert::setProgress(float progress)
{
    myProgressAlertViewController->progressView->setProgress(progress);
}

void MyProgressAlert::setMiddleLabelHidden(bool hidden)
{
    myProgressAlertViewController->middleTextLabel->setHidden(hidden);
}

void MyProgressAlert::setProgressHidden(bool hidden)
{
    myProgressAlertViewController->progressView->setHidden(hidden);
}

void MyProgressAlert::setCancelButtonHidden(bool hidden)
{
    myProgressAlertViewController->cancelButton->setHidden(hidden);
}

void MyProgressAlert::setActivityIndicatorHidden(bool hidden)
{
    auto& spinner = myProgressAlertViewController->activityIndicator;
    spinner->setHidden(hidden);
    if (hidden)
        spinner->stopAnimating();
    else
        spinner->startAnimating();
}

void MyProgressAlert::setSizeToNoCancelButton()
{
    auto view = myProgressAlertViewController->view();
    // The box ends where the Cancel button began: a 280 by 170 view with the button at y 120
    // becomes 280 by 120. The frame is changed as well as the popover because setUpPopover reads
    // its size again after a turn.
    const gfx::Size size{view->frame().width(), myProgressAlertViewController->cancelButton->frame().y()};
    gfx::Rect f = view->frame();
    f.size = size;
    view->setFrame(f);
    m_thePopoverController->setPopoverContentSize(size);
}

void MyProgressAlert::showCenteredOnScreen(ui::View& parentView, CancelBlock cancelBlock)
{
    ++mCountShowCalls;
    mParentView = parentView.shared_from_this();
    theCancelBlock = std::move(cancelBlock);

    auto backdrop = ui::View::make<MyBlockedActivityView>(parentView.bounds(), kBackdropAlpha);
    if (allowBlockedBackgroundAnimation) backdrop->setAlpha(0);
    parentView.addSubview(backdrop);
    parentView.bringSubviewToFront(backdrop.get());
    if (allowBlockedBackgroundAnimation) ui::Animate(kBackdropFadeSeconds, [backdrop] { backdrop->setAlpha(kBackdropAlpha); });
    // The parent view owns the backdrop; the destructor takes it away if it still exists.
    mBlockedBackgroundView = backdrop;
    mbShown = true;
    presentCentered();
}

void MyProgressAlert::presentCentered()
{
    // A call queued by orientationChanged may arrive after the alert has been dismissed or
    // cancelled.
    if (!mbShown || !mParentView || !m_thePopoverController) return;
    const gfx::Rect screen = mParentView->convertRectFromView(ui::Screen::main().bounds(), nullptr);
    const gfx::Size content = myProgressAlertViewController->alertViewSize();
    gfx::Point anchor;
    unsigned direction;
    // The popover sits to the right of the anchor in landscape and below it otherwise. On 1024 by
    // 768 with content 300 by 200 the anchor is 512 - (150 + 24) = 338 across and 384 down; on 768
    // by 1024 it is 384 across and 512 - (100 + 24) = 388 down.
    if (screen.width() > screen.height()) {
        anchor = {screen.x() + screen.width() / 2 - (content.width / 2 + kAnchorOffset), screen.y() + screen.height() / 2};
        direction = ui::PopoverArrowLeft;
    } else {
        anchor = {screen.x() + screen.width() / 2, screen.y() + screen.height() / 2 - (content.height / 2 + kAnchorOffset)};
        direction = ui::PopoverArrowUp;
    }
    m_thePopoverController->presentPopoverFromRect({anchor.x, anchor.y, 1, 1}, *mParentView, direction, true);
}

void MyProgressAlert::dismissAnimated(bool animated)
{
    mbShown = false;  // a later turn of the device must not bring it back
    if (m_thePopoverController) m_thePopoverController->dismissPopoverAnimated(animated);
}

bool MyProgressAlert::popoverControllerShouldDismissPopover(QLPopoverController&)
{
    return mbAllowDisimissal;
}

void MyProgressAlert::popoverControllerDidDismissPopover(QLPopoverController&)
{
    auto keep = shared_from_this();  // the cancel block usually lets the alert go
    mbShown = false;
    m_thePopoverController.reset();
    if (theCancelBlock) theCancelBlock(*this);
}

void MyProgressAlert::cancel()
{
    if (!mbAllowDisimissal) return;
    auto keep = shared_from_this();
    mbShown = false;
    m_thePopoverController.reset();  // removes the popover view at once
    if (theCancelBlock) theCancelBlock(*this);
}

void MyProgressAlert::orientationChanged()
{
    const ui::DeviceOrientation now = ui::Device::current().orientation();
    // Lying flat says nothing about the side: in Portrait, FaceUp, Portrait the second is ignored
    // and the third equals the first, so the popover is not rebuilt.
    if (now == ui::DeviceOrientation::Unknown || now == ui::DeviceOrientation::FaceUp ||
        now == ui::DeviceOrientation::FaceDown || now == mPreviousOrientation)
        return;
    const bool sameSide = (IsPortraitPair(now) && IsPortraitPair(mPreviousOrientation)) ||
                          (IsLandscapePair(now) && IsLandscapePair(mPreviousOrientation));
    // Recorded even for a half turn, so the next change is compared with the real position; the
    // popover stays, as the screen keeps its proportions.
    mPreviousOrientation = now;
    if (sameSide) return;
    setUpPopover();
    std::weak_ptr<MyProgressAlert> weak = weak_from_this();
    // presentCentered measures the screen when it runs, a turn later, and tests mbShown again, so
    // a dismissal in between holds.
    fnd::RunLoop::main().performAfter(0, [weak] {
        if (auto self = weak.lock()) self->presentCentered();
    });
}
