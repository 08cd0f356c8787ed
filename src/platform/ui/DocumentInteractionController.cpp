/*
 * Offers a file to the desktop's default application through an action sheet and follows the
 * outcome. Presenting checks the file, looks up the application and shows a menu with it and
 * Cancel; choosing it starts the program, and the delegate hears of each stage. The menu pointer
 * doubles as the open flag, and the application's id and name are kept from presenting until
 * sending.
 */
#include "platform/ui/DocumentInteractionController.h"

#include "platform/foundation/Utf8.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/FrontPresentation.h"
#include "platform/ui/PopoverPresentation.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <cstdio>
#include <sys/stat.h>

namespace ui {

std::shared_ptr<DocumentInteractionController> DocumentInteractionController::interactionControllerWithURL(fnd::Url url)
{
    // The object has to live in a shared_ptr, since the menu's actions and the sending code take
    // weak and shared references to it.
    return std::make_shared<DocumentInteractionController>(std::move(url));
}

bool DocumentInteractionController::presentOpenInMenuFromRect(gfx::Rect rect, View& inView, bool animated)
{
    return present(&inView, rect, nullptr, animated);
}

bool DocumentInteractionController::presentOpenInMenuFromBarButtonItem(BarButtonItem& item, bool animated)
{
    return present(nullptr, {}, &item, animated);
}

bool DocumentInteractionController::present(View* anchorView, gfx::Rect rect, BarButtonItem* item, bool animated)
{
    // One menu at a time; a second request is refused while the first is open.
    if (mMenu) return false;
    struct stat st;
    // Only a regular file that exists now is offered; a directory or a remote URL is turned down
    // before the slower application lookup.
    if (!mURL.isFileUrl() || stat(mURL.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    auto app = DefaultApplicationForFile(mURL.path());
    if (!app) {
        std::printf("DocumentInteractionController::presentOpenInMenu()  no application opens \"%s\"\n",
                    mURL.path().c_str());
        return false;
    }
    // The anchor's window decides which controller presents the menu; the anchor may be null, and
    // then no window is given.
    View* anchor = anchorView ? anchorView : (item ? item->view().get() : nullptr);
    auto presenter = FrontController(anchor ? anchor->window() : nullptr);
    if (!presenter) return false;
    mAppId = app->id;
    mAppName = app->name;
    if (auto d = mDelegate.lock()) d->documentInteractionControllerWillPresentOpenInMenu(*this);

    // A file name may hold arbitrary bytes, so it is made valid UTF-8 before it is shown.
    mMenu = AlertController::make("", "Open “" + fnd::MakeValidUtf8(mURL.lastPathComponent()) + "” in",
                                  AlertControllerStyle::ActionSheet);
    auto& source = mMenu->popoverPresentationController();
    if (item) {
        source.barButtonItem = item->shared_from_this();
    } else if (anchorView) {
        source.sourceView = anchorView->weak_from_this();
        source.sourceRect = rect;
    }
    // This object owns the menu and the menu owns its actions, so a strong reference in them would
    // form a cycle.
    std::weak_ptr<DocumentInteractionController> weak = weak_from_this();
    mMenu->addAction(AlertAction::make(mAppName, AlertActionStyle::Default, [weak](AlertAction&) {
        if (auto self = weak.lock()) self->send();
    }));
    mMenu->addAction(AlertAction::make("Cancel", AlertActionStyle::Cancel, [weak](AlertAction&) {
        if (auto self = weak.lock()) self->menuClosed();
    }));
    mPresenter = presenter;
    if (!presenter->presentViewController(mMenu, animated)) {
        mMenu.reset();
        return false;
    }
    return true;
}

void DocumentInteractionController::dismissMenuAnimated(bool animated)
{
    if (!mMenu) return;
    auto self = shared_from_this();
    // The completion holds a strong reference, so the controller lives until the dismissal reports
    // back.
    mMenu->dismissViewController(animated, [self] { self->menuClosed(); });
}

void DocumentInteractionController::menuClosed()
{
    // Both an action and a completed dismissal may arrive here; the first clears the menu, so the
    // delegate is told once per menu.
    if (!mMenu) return;
    mMenu.reset();
    if (auto d = mDelegate.lock()) d->documentInteractionControllerDidDismissOpenInMenu(*this);
}

void DocumentInteractionController::send()
{
    auto self = shared_from_this();
    // Copies, so a later presentation that replaces the members cannot change what this sending
    // reports.
    std::string app = mAppId, name = mAppName, path = mURL.path();
    if (auto d = mDelegate.lock()) d->documentInteractionControllerWillBeginSendingToApplication(*this, app);
    auto failed = [self, name, path] {
        auto presenter = self->mPresenter.lock();
        // The front controller is looked up again because the outcome can arrive long after the
        // menu closed. Checking that the view is loaded avoids creating one just to find its
        // window.
        auto front = FrontController(presenter && presenter->isViewLoaded() ? presenter->view()->window() : nullptr);
        std::printf("DocumentInteractionController::send()  %s did not open \"%s\"\n", name.c_str(), path.c_str());
        if (!front) return;
        auto alert = AlertController::make(
            "Cannot Open File", "“" + fnd::MakeValidUtf8(fnd::Url::fileUrl(path).lastPathComponent()) +
                                    "” could not be opened in " + name + ".",
            AlertControllerStyle::Alert);
        alert->addAction(AlertAction::make("OK", AlertActionStyle::Cancel));
        front->presentViewController(alert, true);
    };
    // The callback keeps this object alive until the outcome is known. A program that cannot be
    // started is reported through the return value and handled below with the same alert.
    bool started_ok = Application::shared().openFileInDefaultApplication(path, [self, app, failed](bool ok) {
        if (ok) {
            if (auto d = self->mDelegate.lock()) d->documentInteractionControllerDidEndSendingToApplication(*self, app);
        } else {
            failed();
        }
    });
    menuClosed();
    if (!started_ok) failed();
}

} // namespace ui
