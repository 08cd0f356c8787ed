/*
 * Runs the sign-in as a loop of dialogs on one host controller. present() picks the host and
 * show() puts up the alert, whose Sign In button leads to signIn(). A refusal there, or from the
 * session's link callback, goes through refused() back to show() with mTyped refilling the fields.
 * The loop stops at end(), reached by success, by Cancel, or when the dialog can't be shown.
 */
#include "platform/cloud/WebDavSignIn.h"

#include "platform/cloud/WebDavSession.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TextField.h"

namespace cloud {

void WebDavSignIn::present(ui::ViewController& controller)
{
    // Walks to the topmost presented controller, so that the alert goes over whatever is already
    // showing.
    ui::ViewController* host = &controller;
    while (auto presented = host->presentedViewController()) host = presented.get();
    mHost = host->shared_from_this();
    show(fnd::Localized("Enter the address of your WebDAV server, your user name and your password."));
}

void WebDavSignIn::show(const std::string& message)
{
    auto host = mHost.lock();
    // The host is held weakly and may be gone by the time a refusal comes back; the sign-in then
    // ends.
    if (!host) return end();
    auto alert = ui::AlertController::make(fnd::Localized("WebDAV Server"), message, ui::AlertControllerStyle::Alert);
    // The field callbacks carry their own copy, so they don't depend on this object or on later
    // changes to mTyped.
    const WebDavAccount typed = mTyped;
    alert->addTextField([typed](ui::TextField& f) {
        f.setPlaceholder(fnd::Localized("Server address"));
        f.setText(typed.server);
    });
    alert->addTextField([typed](ui::TextField& f) {
        f.setPlaceholder(fnd::Localized("User name"));
        f.setText(typed.user);
    });
    alert->addTextField([typed](ui::TextField& f) {
        f.setPlaceholder(fnd::Localized("Password"));
        f.setSecureTextEntry(true);
        f.setText(typed.password);
    });
    std::weak_ptr<WebDavSignIn> weakSelf = shared_from_this();
    std::weak_ptr<ui::AlertController> weakAlert = alert;
    alert->addAction(ui::AlertAction::make(fnd::Localized("Cancel"), ui::AlertActionStyle::Cancel, [weakSelf](ui::AlertAction&) {
        if (auto self = weakSelf.lock()) self->end();
    }));
    alert->addAction(ui::AlertAction::make(fnd::Localized("Sign In"), ui::AlertActionStyle::Default,
                                           [weakSelf, weakAlert](ui::AlertAction&) {
        auto self = weakSelf.lock();
        auto alert = weakAlert.lock();
        if (!self) return;
        if (!alert) return self->end();
        auto fields = alert->textFields();
        // The indexes follow the order of the addTextField calls above: address, user name,
        // password.
        self->signIn(fields[0]->text(), fields[1]->text(), fields[2]->text());
    }));
    if (!host->presentViewController(alert, true)) end();
}

void WebDavSignIn::signIn(const std::string& address, const std::string& user, const std::string& password)
{
    // Stored before the first check, so that every refusal below can show the entries again.
    mTyped = {address, user, password};
    WebDavError error;
    auto server = ServerAddress(address, &error);
    if (!server) return refused(error);
    // An empty user name is refused here, without a request to the server.
    if (user.empty()) return refused({WebDavErrorKind::Unauthorized});
    std::weak_ptr<WebDavSignIn> weakSelf = shared_from_this();
    mSession.link({*server, user, password}, [weakSelf](const WebDavError& error) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (error) return self->refused(error);
        self->tellWhereThePasswordIs();
        // `self` keeps this object alive until end() returns, even if the session drops its
        // reference there.
        self->end();
    });
}

void WebDavSignIn::tellWhereThePasswordIs()
{
    const std::string& why = mSession.passwordFileNotice();
    auto host = mHost.lock();
    if (why.empty() || !host) return;
    auto alert = ui::AlertController::make(
        fnd::Localized("The password is kept in a file"),
        fnd::Localized("The desktop's password store could not keep the password, so it is kept in this file, which "
                       "only your user account can read:") + "\n" + mSession.accountPath() + "\n\n" + why,
        ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::make(fnd::Localized("OK"), ui::AlertActionStyle::Cancel));
    host->presentViewController(alert, true);
}

void WebDavSignIn::refused(const WebDavError& error)
{
    // Only the password is emptied; after another kind of error all three fields come back filled.
    if (error.kind == WebDavErrorKind::Unauthorized) mTyped.password.clear();
    show(WebDavErrorText(error));
}

void WebDavSignIn::end()
{
    mTyped = {};
    // Comes last because the session owns this object; no member is used after it.
    mSession.signInEnded();
}

} // namespace cloud
