#pragma once
// The sign-in dialog of the WebDAV session: an alert with the server
// address, user name and password (hidden as typed). "Sign In" checks the
// account against the server; a refusal shows the dialog again with the
// reason (the address and user name kept, and the password too unless it
// was the password that was refused); "Cancel" ends the sign-in. A password
// that had to stay in the account file is said once, as the link is made.
// Owned by the session while it runs.

#include "platform/cloud/WebDavAccount.h"
#include "platform/cloud/WebDavError.h"

#include <memory>
#include <string>

namespace ui {
class AlertController;
class ViewController;
} // namespace ui

namespace cloud {

class WebDavSession;

class WebDavSignIn : public std::enable_shared_from_this<WebDavSignIn> {
public:
    explicit WebDavSignIn(WebDavSession& session) : mSession(session) {}
    // Shows the dialog over the controller, or over what it presents.
    void present(ui::ViewController& controller);

private:
    void show(const std::string& message);
    void signIn(const std::string& address, const std::string& user, const std::string& password);
    void refused(const WebDavError& error);
    // Once linked: where the secret store could not take the password, that
    // it stays in the account file, and why.
    void tellWhereThePasswordIs();
    void end();

    WebDavSession& mSession;   // owns this
    std::weak_ptr<ui::ViewController> mHost;
    WebDavAccount mTyped;      // what the fields show again after a refusal
};

} // namespace cloud
