/*
 * Loading the view puts up the overlay, and the first appearance queues one delayed call to the
 * app delegate on the main run loop. The overlay pointer doubles as the mark that one is up.
 */
#include "shell/StartupViewController.h"

#include "platform/foundation/Localized.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Screen.h"
#include "shell/OrvantaAppDelegate.h"
#include "widgets/MyBlockedActivityView.h"

StartupViewController::~StartupViewController()
{
    // The overlay may sit in a view other than this controller's own, since the caller picks it.
    if (mBlockedActivityView) mBlockedActivityView->removeFromSuperview();
}

void StartupViewController::viewDidLoad() { displayBlockedActivityView(*view()); }

void StartupViewController::viewDidAppear(bool animated)
{
    (void)animated;
    // Never cleared, so appearing again queues no second load.
    if (mLoadRequested) return;
    mLoadRequested = true;
    // Held weakly: if the controller goes within the 0.1 s, the call is dropped.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    fnd::RunLoop::main().performAfter(kLoadDelaySeconds, [weak] {
        if (auto self = weak.lock()) static_cast<StartupViewController&>(*self).callAppDelegateLoadViewController();
    });
}

void StartupViewController::displayBlockedActivityView(ui::View& view)
{
    if (mBlockedActivityView) return;
    mBlockedActivityView = ui::View::make<MyBlockedActivityView>(ui::Screen::main().bounds(),
                                                                 fnd::Localized("Please wait while collecting\nfiles..."));
    mBlockedActivityView->setAutoresizingMask(ui::FlexibleSize);
    view.addSubview(mBlockedActivityView);
}

void StartupViewController::removeBlockedActivityView(ui::View& view)
{
    // Only the overlay's direct parent can take it down; for another view it stays, and so does
    // the pointer.
    if (!mBlockedActivityView || mBlockedActivityView->superview() != &view) return;
    mBlockedActivityView->removeFromSuperview();
    mBlockedActivityView.reset();
}

void StartupViewController::callAppDelegateLoadViewController()
{
    if (auto* delegate = OrvantaAppDelegate::shared()) delegate->loadViewControllerAndMore();
}
