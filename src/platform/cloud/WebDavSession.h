#pragma once
// The program's one link to a WebDAV file server (home and company file
// servers, many cloud drives): whether an account is linked, signing in
// (the server address, user name and password, checked against the server
// before they are kept), and unlinking. Requests are made by WebDavClient
// objects on the session. Main thread only; the network is used on worker
// threads that report back on the main run loop.
//
// The account is kept in Library/WebDAV/Account.plist of the sandbox, a file
// only the user can read, and its password in the desktop's secret store;
// where that store cannot take it (none, locked, not answering), the password
// stays in the file and the sign-in says so. The password is never logged,
// shown or put in a URL.

#include "platform/cloud/SecretStore.h"
#include "platform/cloud/WebDavAccount.h"
#include "platform/cloud/WebDavError.h"
#include "platform/cloud/WorkerThreads.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ViewController;
}

namespace cloud {

class WebDavSession;
class WebDavSignIn;

class WebDavSessionDelegate {
public:
    virtual ~WebDavSessionDelegate() = default;
    // A request of the linked account was refused (401 or 403); `userId` is its user name.
    virtual void sessionDidReceiveAuthorizationFailure(WebDavSession& session, const std::string& userId)
    {
        (void)session, (void)userId;
    }
    // The sign-in that linkFromController began has ended: linked, or
    // cancelled (isLinked() tells which). It stands where a web sign-in's
    // callback URL would arrive.
    virtual void sessionDidEndSignIn(WebDavSession& session) { (void)session; }
};

// Told of every request of every client as it starts and stops (to show
// network activity); calls come in pairs, on the main thread.
class NetworkRequestDelegate {
public:
    virtual ~NetworkRequestDelegate() = default;
    virtual void networkRequestStarted() = 0;
    virtual void networkRequestStopped() = 0;
};

// Timeouts, seconds; tests shorten them.
struct WebDavTimeouts {
    int connect = 15;
    int stall = 30;   // without a single byte arriving
};

class WebDavSession : public std::enable_shared_from_this<WebDavSession> {
public:
    static std::string defaultAccountPath();
    // Reads the account file at `accountPath`; removes download leftovers in `temporaryFolder`.
    static std::shared_ptr<WebDavSession> make(std::string accountPath = defaultAccountPath(),
                                               std::string temporaryFolder = {});

    static std::shared_ptr<WebDavSession> sharedSession();
    static void setSharedSession(std::shared_ptr<WebDavSession> session);
    // Not owned: cleared by its owner before it goes.
    static void setNetworkRequestDelegate(NetworkRequestDelegate* delegate);
    static NetworkRequestDelegate* networkRequestDelegate();

    // Cancels every running request and waits for their threads.
    ~WebDavSession();
    WebDavSession(const WebDavSession&) = delete;
    WebDavSession& operator=(const WebDavSession&) = delete;

    // Not owned.
    void setDelegate(WebDavSessionDelegate* delegate) { mDelegate = delegate; }
    WebDavSessionDelegate* delegate() const { return mDelegate; }

    bool isLinked() const { return mAccount.has_value(); }

    // Shows the sign-in dialog over `controller` (over what it presents).
    // When the server accepts the typed account it is kept and linked; a
    // refusal asks again with the reason; Cancel ends the sign-in unlinked.
    // Either end reaches the delegate's sessionDidEndSignIn. Nothing happens
    // while a sign-in is shown already.
    void linkFromController(ui::ViewController& controller);
    // The check and the keeping without the dialog: `done` gets None once linked.
    void link(WebDavAccount account, std::function<void(const WebDavError&)> done);
    // Why the last link kept the password in the account file rather than the
    // secret store (a sentence for the user); empty when the store took it.
    const std::string& passwordFileNotice() const { return mPasswordFileNotice; }
    // An account linked before the secret store was used (its password in the
    // file) has the password moved into the store as the session is made: on
    // a worker, with the store's usual deadline, and the file is rewritten
    // without it only once the store has kept it and given it back. Where the
    // store cannot take it, nothing changes and nothing is said. True until
    // that has ended, either way.
    bool isMovingPasswordIntoSecretStore() const { return mPasswordMove != nullptr; }
    // Forgets the account and removes its file and its secret. A password
    // still on its way into the store is waited for first (the store's
    // deadline bounds that), so that its secret is not left behind.
    void unlinkAll();

    const std::string& accountPath() const { return mAccountPath; }
    const std::string& temporaryFolder() const { return mTemporaryFolder; }
    const WebDavTimeouts& timeouts() const { return mTimeouts; }
    void setTimeoutsForTesting(WebDavTimeouts t) { mTimeouts = t; }

    // For WebDavClient: the linked account, a worker for a request (with
    // the started and stopped reports around it) and a refused account.
    const std::optional<WebDavAccount>& linkedAccount() const { return mAccount; }
    // The linked account with its password. A password kept in the secret
    // store is looked up on a worker as the session is made; this waits only
    // for a lookup that has not ended yet (the store's deadline bounds that).
    // A lookup that failed is not made again: the password is then empty and
    // the server refuses the request.
    std::optional<WebDavAccount> requestAccount();
    void runRequest(CancelFlag cancelled, std::function<void()> work);
    void reportAuthorizationFailure();
    size_t runningRequestCount() { return mWorkers.count(); }

private:
    WebDavSession(std::string accountPath, std::string temporaryFolder);
    friend class WebDavSignIn;
    void signInEnded();
    // Keeps an account the server accepted, its password where `secret` says.
    WebDavError keep(WebDavAccount account, const SecretStoreOutcome& secret);
    struct StoreCall;
    // Runs `call` on a worker; its end is posted to the main loop as `finish`.
    std::shared_ptr<StoreCall> startStoreCall(std::function<SecretStoreOutcome(std::optional<std::string>&)> call,
                                              void (WebDavSession::*finish)());
    void startPasswordMove();
    // Takes the move's outcome (waiting for it when it has not come yet) and
    // rewrites the file where the store took the password; once only.
    void finishPasswordMove();
    void startPasswordLookUp();
    // Takes the looked-up password (waiting for it when it has not come yet); once only.
    void finishPasswordLookUp();

    const std::string mAccountPath;
    const std::string mTemporaryFolder;
    std::optional<WebDavAccount> mAccount;
    std::string mPasswordFileNotice;
    WebDavSessionDelegate* mDelegate = nullptr;
    WebDavTimeouts mTimeouts;
    std::shared_ptr<WebDavSignIn> mSignIn;
    std::shared_ptr<StoreCall> mPasswordMove;     // while the loaded account's password moves
    std::shared_ptr<StoreCall> mPasswordLookUp;   // while the loaded account's password is looked up
    bool mPasswordUnknown = false;                // in the store, which did not give it
    WorkerThreads mWorkers;   // last: joined before the rest goes
};

// The names of download files in the temporary folder start with this.
inline constexpr const char* kDownloadFilePrefix = ".webdav-download-";

} // namespace cloud
