#pragma once
// Sending a file to another program: the open-in menu offers the desktop's
// default application for the file's type (and Cancel), beside its source on
// the iPad; choosing it opens the file there through the desktop's opener
// (no shell). The file is left where it is: the other program reads it when
// it likes, so it must stay.
//
// The delegate hears, in order: will present the menu; on a choice, will
// begin sending to the application; did dismiss the menu; and once the
// opener has handed the file over, did end sending. A failed hand-over is
// shown to the person instead of the last call.

#include "platform/foundation/Url.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class AlertController;
class BarButtonItem;
class DocumentInteractionController;
class View;
class ViewController;

// Every method is optional. `application` is the desktop entry's id.
class DocumentInteractionControllerDelegate {
public:
    virtual ~DocumentInteractionControllerDelegate() = default;
    virtual void documentInteractionControllerWillPresentOpenInMenu(DocumentInteractionController&) {}
    virtual void documentInteractionControllerDidDismissOpenInMenu(DocumentInteractionController&) {}
    virtual void documentInteractionControllerWillBeginSendingToApplication(DocumentInteractionController&,
                                                                            const std::string& application)
    {
        (void)application;
    }
    virtual void documentInteractionControllerDidEndSendingToApplication(DocumentInteractionController&,
                                                                          const std::string& application)
    {
        (void)application;
    }
};

class DocumentInteractionController : public std::enable_shared_from_this<DocumentInteractionController> {
public:
    static std::shared_ptr<DocumentInteractionController> interactionControllerWithURL(fnd::Url url);
    explicit DocumentInteractionController(fnd::Url url) : mURL(std::move(url)) {}

    const fnd::Url& url() const { return mURL; }
    void setURL(fnd::Url url) { mURL = std::move(url); }
    void setDelegate(std::weak_ptr<DocumentInteractionControllerDelegate> d) { mDelegate = std::move(d); }

    // False, showing nothing, when no application takes files of this type
    // (or the file is not a local one); the menu is presented by the
    // front-most controller of the view's window.
    bool presentOpenInMenuFromRect(gfx::Rect rect, View& inView, bool animated);
    bool presentOpenInMenuFromBarButtonItem(BarButtonItem& item, bool animated);
    void dismissMenuAnimated(bool animated);
    bool isMenuShown() const { return mMenu != nullptr; }
    // The application the menu offers (after a present that returned true).
    const std::string& applicationName() const { return mAppName; }

private:
    bool present(View* anchorView, gfx::Rect rect, BarButtonItem* item, bool animated);
    void send();
    void menuClosed();

    fnd::Url mURL;
    std::weak_ptr<DocumentInteractionControllerDelegate> mDelegate;
    std::shared_ptr<AlertController> mMenu;
    std::weak_ptr<ViewController> mPresenter;
    std::string mAppId, mAppName;
};

} // namespace ui
