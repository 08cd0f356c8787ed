/*
 * Puts a blocking overlay over a view, posts the rescan notification and takes the overlay down
 * again. m_bActive is true from the first step to the last, so a second request in between is
 * refused. The destructor and the normal end share one removal routine, which can run when no
 * overlay is left.
 */
#include "widgets/ORVTableViewControllerWithBlockedActivityView.h"

#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

bool ORVTableViewControllerWithBlockedActivityView::baseClassDisplayBlockedActivityView(ui::View& view)
{
    if (m_bActive) return false;
    m_bActive = true;
    view.setUserInteractionEnabled(false);
    auto overlay = ui::View::make<MyBlockedActivityView>(
        view.bounds(), std::optional<std::string>(fnd::Localized("Please wait while reorganizing \nfiles...")));
    view.addSubview(overlay);
    myBlockedActivityView = overlay;
    return true;
}

ORVTableViewControllerWithBlockedActivityView::~ORVTableViewControllerWithBlockedActivityView()
{
    // The overlay may cover another screen's view (a file list covers the
    // main screen), which would take no input ever after.
    removeBlockedActivityView();
}

void ORVTableViewControllerWithBlockedActivityView::baseClassReorganizeFilesWithObject(const void* object)
{
    // Posted while the overlay is still up, so observers that run during the call work behind it.
    fnd::NotificationCenter::defaultCenter().post(kRescanFilesNotificationName, object);
    removeBlockedActivityView();
}

void ORVTableViewControllerWithBlockedActivityView::removeBlockedActivityView()
{
    if (auto overlay = myBlockedActivityView.lock()) {
        // The covered view isn't stored; it is found again as the overlay's superview, so it must
        // be read before removeFromSuperview.
        ui::View* superview = overlay->superview();
        if (superview) {
            superview->sendSubviewToBack(overlay.get());
            overlay->removeFromSuperview();
            superview->setUserInteractionEnabled(true);
        }
    }
    myBlockedActivityView.reset();
    m_bActive = false;
}

bool ORVTableViewControllerWithBlockedActivityView::displayBlockedActivityAndReorganizeFiles(ui::View& view,
                                                                                           const void* object)
{
    if (!baseClassDisplayBlockedActivityView(view)) return false;
    // A weak pointer keeps the pending call from prolonging the screen's life; if the screen goes
    // first, no rescan is posted. `object` is held as a bare pointer, so it must stay valid
    // through the delay.
    std::weak_ptr<ViewController> weakSelf = shared_from_this();
    fnd::RunLoop::main().performAfter(kReorganizeFilesDelaySeconds, [weakSelf, object] {
        if (auto self = weakSelf.lock())
            static_cast<ORVTableViewControllerWithBlockedActivityView&>(*self).baseClassReorganizeFilesWithObject(object);
    });
    return true;
}
