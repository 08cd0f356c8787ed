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
//
// The store may take seconds to answer, or never answer (its deadline then
// ends the call), so the main thread never calls it and never waits for it:
// each call runs on a worker, one after another in the order they were
// asked for (a password kept must not overtake its account's removal), and
// what waits for one is the sign-in, the request or the removal that needs
// it, never the window.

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
struct SecretStoreCall;

// What a request needs of the linked account. Its password may still be on
// its way from the secret store (looked up as the session was made);
// complete() waits for that, on the request's worker.
struct RequestAccount {
    WebDavAccount account;
    std::shared_ptr<SecretStoreCall> passwordLookUp;   // null once it has ended
    // The account with its password, or without one where the store did not give
    // it (the server then refuses the request). Off the main thread only: it
    // waits for the lookup, which the store's deadline bounds.
    WebDavAccount complete() const;
};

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
    // The check and the keeping without the dialog: `done` gets None once
    // linked, after the secret store has kept the password (or failed to).
    void link(WebDavAccount account, std::function<void(const WebDavError&)> done);
    // Why the last link kept the password in the account file rather than the
    // secret store (a sentence for the user); empty when the store took it.
    const std::string& passwordFileNotice() const { return mPasswordFileNotice; }
    // Forgets the account and removes its file at once; its secret (also one
    // still on its way into the store) is removed after.
    void unlinkAll();
    // Whether a call on the secret store is under way or waits its turn. An
    // account linked before the secret store was used (its password in the
    // file) has the password moved into the store as the session is made,
    // and the file is rewritten without it only once the store has kept it
    // and given it back; where the store cannot take it, nothing changes and
    // nothing is said.
    bool isWaitingForSecretStore() const { return mStoreCallsUnderWay > 0; }

    const std::string& accountPath() const { return mAccountPath; }
    const std::string& temporaryFolder() const { return mTemporaryFolder; }
    const WebDavTimeouts& timeouts() const { return mTimeouts; }
    void setTimeoutsForTesting(WebDavTimeouts t) { mTimeouts = t; }

    // For WebDavClient: the linked account, a worker for a request (with
    // the started and stopped reports around it) and a refused account.
    const std::optional<WebDavAccount>& linkedAccount() const { return mAccount; }
    // The linked account for a request (see RequestAccount); never waits.
    std::optional<RequestAccount> requestAccount() const;
    void runRequest(CancelFlag cancelled, std::function<void()> work);
    void reportAuthorizationFailure();
    size_t runningRequestCount() { return mWorkers.count(); }

private:
    WebDavSession(std::string accountPath, std::string temporaryFolder);
    friend class WebDavSignIn;
    void signInEnded();
    // Keeps an account the server accepted, its password where `secret`
    // says; `done` hears how that ended once the store has done what
    // that asks of it (a secret the file no longer points at removed, or
    // one put back where the file could not be written).
    void keep(WebDavAccount account, const SecretStoreOutcome& secret, std::function<void(const WebDavError&)> done);
    using StoreWork = std::function<SecretStoreOutcome(std::optional<std::string>& password)>;
    // Runs `work` on a worker once every store call asked for before it has
    // ended; then `then` on the main loop (in the same order), unless the
    // session has gone.
    std::shared_ptr<SecretStoreCall> callStore(StoreWork work,
                                               std::function<void(WebDavSession&, const SecretStoreOutcome&)> then);
    void startPasswordMove();
    // Take what the move or the lookup found, once; the calls asked for after
    // them take it first, so that it never lands over what they did.
    void finishPasswordMove();
    void startPasswordLookUp();
    void finishPasswordLookUp();

    const std::string mAccountPath;
    const std::string mTemporaryFolder;
    std::optional<WebDavAccount> mAccount;
    std::string mPasswordFileNotice;
    WebDavSessionDelegate* mDelegate = nullptr;
    WebDavTimeouts mTimeouts;
    std::shared_ptr<WebDavSignIn> mSignIn;
    std::shared_ptr<SecretStoreCall> mPasswordMove;     // while the loaded account's password moves
    std::shared_ptr<SecretStoreCall> mPasswordLookUp;   // while the loaded account's password is looked up
    std::shared_ptr<SecretStoreCall> mLastStoreCall;    // the next call waits for it
    int mStoreCallsUnderWay = 0;
    bool mPasswordUnknown = false;                      // in the store, which did not give it
    WorkerThreads mWorkers;   // last: joined before the rest goes
};

// The names of download files in the temporary folder start with this.
inline constexpr const char* kDownloadFilePrefix = ".webdav-download-";

} // namespace cloud
