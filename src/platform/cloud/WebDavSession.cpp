#include "platform/cloud/WebDavSession.h"

#include "platform/cloud/WebDavRequests.h"
#include "platform/cloud/WebDavSignIn.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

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

} // namespace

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
    return std::shared_ptr<WebDavSession>(new WebDavSession(std::move(accountPath), std::move(temporaryFolder)));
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
    TransferRequest request = PropfindRequest(account, "/", 0, mTimeouts);
    request.cancelled = cancelled.get();
    std::weak_ptr<WebDavSession> weakSelf = weak_from_this();
    runRequest(cancelled, [request = std::move(request), cancelled, account = std::move(account), weakSelf,
                           done = std::move(done)]() mutable {
        TransferResult reply = PerformTransfer(request);
        WebDavError error = reply.error ? reply.error : StatusError(reply.status, 207);
        fnd::RunLoop::main().post([error, account = std::move(account), weakSelf, done = std::move(done)]() mutable {
            auto self = weakSelf.lock();
            if (!self) return;
            if (!error) {
                std::string why;
                if (SaveAccount(self->mAccountPath, account, &why)) self->mAccount = std::move(account);
                else error = {WebDavErrorKind::LocalFile};
            }
            if (done) done(error);
        });
    });
}

void WebDavSession::unlinkAll()
{
    RemoveAccount(mAccountPath);
    mAccount.reset();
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
