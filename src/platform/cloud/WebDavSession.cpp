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

// One call on the secret store: what it found, for the worker of the next
// call (which waits for it first) and of a request (which waits for a
// password being looked up).
struct SecretStoreCall {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<SecretStoreOutcome> outcome;
    std::optional<std::string> password;

    // `report` is posted before anyone waiting hears of the end, so the
    // reports reach the main loop in the order of the calls.
    void end(SecretStoreOutcome o, std::optional<std::string> p, std::function<void()> report)
    {
        std::lock_guard lock(mutex);
        outcome = std::move(o);
        password = std::move(p);
        fnd::RunLoop::main().post(std::move(report));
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

WebDavAccount RequestAccount::complete() const
{
    WebDavAccount out = account;
    if (!passwordLookUp) return out;
    std::optional<std::string> password;
    passwordLookUp->wait(&password);
    if (password) out.password = std::move(*password);
    return out;
}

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

std::shared_ptr<SecretStoreCall> WebDavSession::callStore(
    StoreWork work, std::function<void(WebDavSession&, const SecretStoreOutcome&)> then)
{
    auto call = std::make_shared<SecretStoreCall>();
    auto before = std::exchange(mLastStoreCall, call);
    ++mStoreCallsUnderWay;
    std::weak_ptr<WebDavSession> weakSelf = weak_from_this();
    // Not a request: no network activity is reported, and the store's own deadline ends it.
    mWorkers.start(std::make_shared<std::atomic<bool>>(false), [call, before, work = std::move(work),
                                                                then = std::move(then), weakSelf] {
        if (before) before->wait();
        std::optional<std::string> password;
        const SecretStoreOutcome outcome = work(password);
        call->end(outcome, std::move(password), [weakSelf, then, outcome] {
            auto self = weakSelf.lock();
            if (!self) return;
            --self->mStoreCallsUnderWay;
            if (then) then(*self, outcome);
        });
    });
    return call;
}

void WebDavSession::startPasswordMove()
{
    mPasswordMove = callStore([account = *mAccount](std::optional<std::string>&) { return MovePasswordIntoStore(account); },
                              [](WebDavSession& self, const SecretStoreOutcome&) { self.finishPasswordMove(); });
}

void WebDavSession::startPasswordLookUp()
{
    mPasswordLookUp = callStore(
        [server = mAccount->server, user = mAccount->user](std::optional<std::string>& password) {
            SecretStoreOutcome outcome;
            password = LookUpPassword(server, user, &outcome);
            return outcome;
        },
        [](WebDavSession& self, const SecretStoreOutcome&) { self.finishPasswordLookUp(); });
}

// Both only ever wait for a call that has ended: they run as its report arrives,
// or in the report of a later call, which began only once this one had ended.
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
    if (moved.done && mAccount) keep(*mAccount, moved, {});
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
                           done = std::move(done)]() mutable {
        TransferResult reply = PerformTransfer(request);
        const WebDavError error = reply.error ? reply.error : StatusError(reply.status, 207);
        fnd::RunLoop::main().post([error, account = std::move(account), weakSelf, done = std::move(done)]() mutable {
            auto self = weakSelf.lock();
            if (!self) return;
            if (error) {
                if (done) done(error);
                return;
            }
            // Only an account the server accepted is kept.
            self->callStore(
                [account](std::optional<std::string>&) { return StorePassword(account.server, account.user, account.password); },
                [account, done = std::move(done)](WebDavSession& session, const SecretStoreOutcome& secret) {
                    session.keep(account, secret, done);
                });
        });
    });
}

void WebDavSession::keep(WebDavAccount account, const SecretStoreOutcome& secret,
                         std::function<void(const WebDavError&)> done)
{
    finishPasswordMove();
    finishPasswordLookUp();
    auto then = [done = std::move(done)](const WebDavError& error) {
        return [done, error](WebDavSession&, const SecretStoreOutcome&) {
            if (done) done(error);
        };
    };
    WebDavAccount written = account;
    written.passwordInSecretStore = secret.done;
    // The store keeps one secret for a server and user, which the account file points at.
    const bool sameSecret = mAccount && mAccount->passwordInSecretStore && SameLogin(*mAccount, account);
    if (!SaveAccount(mAccountPath, written)) {
        // The file still names the current account. Where the store just replaced that account's
        // secret, its own password goes back (one the store never gave cannot: the new one, which
        // the server accepted, then stays); any other new secret goes.
        const WebDavError failed{WebDavErrorKind::LocalFile};
        if (secret.done && !sameSecret)
            callStore([account](std::optional<std::string>&) { return RemovePassword(account.server, account.user); },
                      then(failed));
        else if (secret.done && !mPasswordUnknown)
            callStore([old = *mAccount](std::optional<std::string>&) { return StorePassword(old.server, old.user, old.password); },
                      then(failed));
        else
            then(failed)(*this, secret);
        return;
    }
    // A secret the file no longer points at (another account's, or the same one's that
    // the store did not take again) is not left behind.
    std::optional<WebDavAccount> dropped;
    if (mAccount && mAccount->passwordInSecretStore && (!sameSecret || !secret.done)) dropped = mAccount;
    account.passwordInSecretStore = secret.done;
    mAccount = std::move(account);
    mPasswordFileNotice = secret.done ? std::string() : secret.problem;
    mPasswordUnknown = false;
    if (dropped)
        callStore([old = *dropped](std::optional<std::string>&) { return RemovePassword(old.server, old.user); }, then({}));
    else
        then({})(*this, secret);
}

std::optional<RequestAccount> WebDavSession::requestAccount() const
{
    if (!mAccount) return std::nullopt;
    return RequestAccount{*mAccount, mPasswordLookUp};
}

void WebDavSession::unlinkAll()
{
    // A password on its way into the store lands there before the removal, which then takes it out.
    auto move = std::exchange(mPasswordMove, nullptr);
    if (mAccount && (mAccount->passwordInSecretStore || move)) {
        callStore(
            [account = *mAccount, move](std::optional<std::string>&) {
                if (!account.passwordInSecretStore && !move->wait().done) return SecretStoreOutcome{true, false, {}};
                return RemovePassword(account.server, account.user);
            },
            [](WebDavSession&, const SecretStoreOutcome& removed) {
                if (!removed.done)
                    std::fprintf(stderr, "WebDavSession: the password could not be removed from the secret store: %s\n",
                                 removed.problem.c_str());
            });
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
