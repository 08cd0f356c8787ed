#include "platform/cloud/WebDavSession.h"

#include "platform/cloud/SecretStore.h"
#include "platform/cloud/WebDavRequests.h"
#include "platform/cloud/WebDavSignIn.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <utility>

namespace cloud {
namespace {

std::shared_ptr<WebDavSession> gSharedSession;
NetworkRequestDelegate* gNetworkRequestDelegate = nullptr;   // main thread only

// A download cut off by the program's end leaves its temporary file behind;
// no download outlives the session, so any such file found now is stale.
void RemoveDownloadLeftovers(const std::string& folder)
{
    auto names = fnd::FileManager::contentsOfDirectory(folder);
    if (!names) return;
    for (const auto& name : *names)
        if (name.rfind(kDownloadFilePrefix, 0) == 0) fnd::FileManager::removeItem(fnd::AppendingPathComponent(folder, name));
}

// Keeps the file's password in the store and reads it back: only a store that
// gives back what it was given may take the file's copy away.
SecretStoreOutcome MovePasswordIntoStore(const WebDavAccount& account)
{
    SecretStoreOutcome stored = StorePassword(account.server, account.user, account.password);
    if (!stored.done) return stored;
    SecretStoreOutcome readBack;
    const auto found = LookUpPassword(account.server, account.user, &readBack);
    if (found == account.password) return stored;
    // The file keeps the password, so a copy it does not point at is not left behind.
    RemovePassword(account.server, account.user);
    readBack.done = false;
    return readBack;
}

bool SameLogin(const WebDavAccount& a, const WebDavAccount& b)
{
    return a.server == b.server && a.user == b.user;
}

} // namespace

// Shared by the worker that calls the store and the main thread that takes
// what it found, which may have to wait for it (a request, unlinking, a new link).
struct WebDavSession::StoreCall {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<SecretStoreOutcome> outcome;
    std::optional<std::string> password;

    void end(SecretStoreOutcome o, std::optional<std::string> p)
    {
        std::lock_guard lock(mutex);
        outcome = std::move(o);
        password = std::move(p);
        ended.notify_all();
    }
    SecretStoreOutcome wait(std::optional<std::string>* p = nullptr)
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return outcome.has_value(); });
        if (p) *p = password;
        return *outcome;
    }
};

std::string WebDavSession::defaultAccountPath()
{
    return fnd::AppendingPathComponent(fnd::AppendingPathComponent(fnd::Sandbox::libraryPath(), "WebDAV"), "Account.plist");
}

WebDavSession::WebDavSession(std::string accountPath, std::string temporaryFolder)
    : mAccountPath(std::move(accountPath)),
      mTemporaryFolder(temporaryFolder.empty() ? fnd::Sandbox::tmpPath() : std::move(temporaryFolder)),
      mAccount(LoadAccount(mAccountPath))
{
    RemoveDownloadLeftovers(mTemporaryFolder);
}

std::shared_ptr<WebDavSession> WebDavSession::make(std::string accountPath, std::string temporaryFolder)
{
    std::shared_ptr<WebDavSession> session(new WebDavSession(std::move(accountPath), std::move(temporaryFolder)));
    if (session->mAccount && session->mAccount->passwordInSecretStore) session->startPasswordLookUp();
    else if (session->mAccount) session->startPasswordMove();
    return session;
}

std::shared_ptr<WebDavSession::StoreCall> WebDavSession::startStoreCall(
    std::function<SecretStoreOutcome(std::optional<std::string>&)> call, void (WebDavSession::*finish)())
{
    auto storeCall = std::make_shared<StoreCall>();
    std::weak_ptr<WebDavSession> weakSelf = weak_from_this();
    // Not a request: no network activity is reported, and the store's own deadline ends it.
    mWorkers.start(std::make_shared<std::atomic<bool>>(false), [storeCall, call = std::move(call), finish, weakSelf] {
        std::optional<std::string> password;
        SecretStoreOutcome outcome = call(password);
        storeCall->end(std::move(outcome), std::move(password));
        fnd::RunLoop::main().post([weakSelf, finish] {
            if (auto self = weakSelf.lock()) (self.get()->*finish)();
        });
    });
    return storeCall;
}

void WebDavSession::startPasswordMove()
{
    mPasswordMove = startStoreCall([account = *mAccount](std::optional<std::string>&) { return MovePasswordIntoStore(account); },
                                   &WebDavSession::finishPasswordMove);
}

void WebDavSession::startPasswordLookUp()
{
    mPasswordLookUp = startStoreCall(
        [server = mAccount->server, user = mAccount->user](std::optional<std::string>& password) {
            SecretStoreOutcome outcome;
            password = LookUpPassword(server, user, &outcome);
            return outcome;
        },
        &WebDavSession::finishPasswordLookUp);
}

void WebDavSession::finishPasswordLookUp()
{
    if (!mPasswordLookUp) return;
    std::optional<std::string> password;
    const SecretStoreOutcome outcome = std::exchange(mPasswordLookUp, nullptr)->wait(&password);
    mPasswordUnknown = !password;
    if (!password) {
        std::fprintf(stderr, "WebDavSession: the password of the linked account could not be read: %s\n",
                     outcome.problem.c_str());
        return;
    }
    // Every change of the account drops the lookup, so the one loaded is still linked.
    mAccount->password = std::move(*password);
}

void WebDavSession::finishPasswordMove()
{
    if (!mPasswordMove) return;
    const SecretStoreOutcome moved = std::exchange(mPasswordMove, nullptr)->wait();
    // Every change of the account finishes the move first, so the one loaded is still linked.
    // Should the file not be rewritten, keep takes the secret out of the store again.
    if (moved.done && mAccount) keep(*mAccount, moved);
}

WebDavSession::~WebDavSession() = default;

std::shared_ptr<WebDavSession> WebDavSession::sharedSession()
{
    return gSharedSession;
}

void WebDavSession::setSharedSession(std::shared_ptr<WebDavSession> session)
{
    gSharedSession = std::move(session);
}

void WebDavSession::setNetworkRequestDelegate(NetworkRequestDelegate* delegate)
{
    gNetworkRequestDelegate = delegate;
}

NetworkRequestDelegate* WebDavSession::networkRequestDelegate()
{
    return gNetworkRequestDelegate;
}

void WebDavSession::runRequest(CancelFlag cancelled, std::function<void()> work)
{
    if (gNetworkRequestDelegate) gNetworkRequestDelegate->networkRequestStarted();
    mWorkers.start(std::move(cancelled), [work = std::move(work)] {
        work();
        // The stop is told even when the request's client or the session has
        // gone, so the count of running requests always comes back to zero.
        fnd::RunLoop::main().post([] {
            if (gNetworkRequestDelegate) gNetworkRequestDelegate->networkRequestStopped();
        });
    });
}

void WebDavSession::reportAuthorizationFailure()
{
    if (mDelegate && mAccount) mDelegate->sessionDidReceiveAuthorizationFailure(*this, mAccount->user);
}

void WebDavSession::link(WebDavAccount account, std::function<void(const WebDavError&)> done)
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    account.passwordInSecretStore = false;
    TransferRequest request = PropfindRequest(account, "/", 0, mTimeouts);
    request.cancelled = cancelled.get();
    std::weak_ptr<WebDavSession> weakSelf = weak_from_this();
    runRequest(cancelled, [request = std::move(request), cancelled, account = std::move(account), weakSelf,
                           move = mPasswordMove, done = std::move(done)]() mutable {
        TransferResult reply = PerformTransfer(request);
        WebDavError error = reply.error ? reply.error : StatusError(reply.status, 207);
        // Only an account the server accepted is kept; the store is asked here, off the main loop,
        // after the loaded account's password has moved, which must not land over this one.
        SecretStoreOutcome secret;
        if (!error && move) move->wait();
        if (!error) secret = StorePassword(account.server, account.user, account.password);
        fnd::RunLoop::main().post([error, secret, account = std::move(account), weakSelf, done = std::move(done)]() mutable {
            auto self = weakSelf.lock();
            if (!self) return;
            if (!error) error = self->keep(std::move(account), secret);
            if (done) done(error);
        });
    });
}

WebDavError WebDavSession::keep(WebDavAccount account, const SecretStoreOutcome& secret)
{
    finishPasswordMove();
    finishPasswordLookUp();
    WebDavAccount written = account;
    written.passwordInSecretStore = secret.done;
    // The store keeps one secret for a server and user, which the account file points at.
    const bool sameSecret = mAccount && mAccount->passwordInSecretStore && SameLogin(*mAccount, account);
    if (!SaveAccount(mAccountPath, written)) {
        // The file still names the current account. Where the store just replaced that account's
        // secret, its own password goes back (one the store never gave cannot: the new one, which
        // the server accepted, then stays); any other new secret goes.
        if (secret.done && !sameSecret) RemovePassword(account.server, account.user);
        else if (secret.done && !mPasswordUnknown) StorePassword(mAccount->server, mAccount->user, mAccount->password);
        return {WebDavErrorKind::LocalFile};
    }
    // A secret the file no longer points at (another account's, or the same one's that
    // the store did not take again) is not left behind.
    if (mAccount && mAccount->passwordInSecretStore && (!sameSecret || !secret.done))
        RemovePassword(mAccount->server, mAccount->user);
    account.passwordInSecretStore = secret.done;
    mAccount = std::move(account);
    mPasswordFileNotice = secret.done ? std::string() : secret.problem;
    mPasswordUnknown = false;
    return {};
}

std::optional<WebDavAccount> WebDavSession::requestAccount()
{
    finishPasswordLookUp();
    return mAccount;
}

void WebDavSession::unlinkAll()
{
    finishPasswordMove();
    if (mAccount && mAccount->passwordInSecretStore) {
        SecretStoreOutcome removed = RemovePassword(mAccount->server, mAccount->user);
        if (!removed.done)
            std::fprintf(stderr, "WebDavSession: the password could not be removed from the secret store: %s\n",
                         removed.problem.c_str());
    }
    RemoveAccount(mAccountPath);
    mAccount.reset();
    mPasswordFileNotice.clear();
    mPasswordLookUp = nullptr;
    mPasswordUnknown = false;
}

void WebDavSession::linkFromController(ui::ViewController& controller)
{
    if (mSignIn) return;
    mSignIn = std::make_shared<WebDavSignIn>(*this);
    mSignIn->present(controller);
}

void WebDavSession::signInEnded()
{
    // The dialog may be what calls this; it stays alive until its call returns.
    auto ending = std::move(mSignIn);
    if (mDelegate) mDelegate->sessionDidEndSignIn(*this);
}

} // namespace cloud
