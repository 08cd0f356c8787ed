/*
 * Runs WebDAV requests on worker threads and reports their results on the main thread. Each load
 * method checks the account and its arguments, copies what the work needs, and passes the work to
 * startRequest; the work then calls deliver with a closure that picks the delegate method. A
 * refusal found up front goes through failLater and so arrives the same way as a network failure.
 * Every request has its own cancel flag, which is looked at again just before its report runs. No
 * lock guards the request list or the delegate pointer, so the client must be used and destroyed
 * on the main thread.
 */
#include "platform/cloud/WebDavClient.h"

#include "platform/cloud/WebDavNames.h"
#include "platform/cloud/WebDavRequests.h"
#include "platform/cloud/WebDavSession.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace cloud {

// The part of the client that queued reports may reach. Only the client keeps a lasting strong
// reference, so once it is destroyed the weak pointers held by workers expire and `owner` is not
// followed.
struct WebDavClient::Core {
    WebDavClient* owner = nullptr;
    WebDavClientDelegate* delegate = nullptr;
};

namespace {


// A name taken again and again (another program racing us) ends in a failure, not a loop.
constexpr int kMaxPlacementAttempts = 100;
// Progress goes to the main thread at most this often, or when it moved by a percent.
constexpr int64_t kProgressIntervalNs = 100'000'000;

// A failure of the transfer itself comes first, since the status of a broken exchange says little.
// Only a completed reply is judged by its status: listings expect 207, downloads 200.
WebDavError ReplyError(const TransferResult& reply, long expected)
{
    return reply.error ? reply.error : StatusError(reply.status, expected);
}

// Moves the finished download to `destination`, or when that is taken to
// the unique path in its folder; never over an existing file.
WebDavError Place(const std::string& temp, const std::string& destination, const WebDavClient::UniquePath& unique,
                  std::string& placed)
{
    std::string target = destination;
    // Relies on moveItem failing with EEXIST when the name is taken. If "song.mp3" exists and
    // `unique` answers "song 2.mp3", the second round tries that name; if it has been taken
    // meanwhile, `unique` is asked again, still about "song.mp3".
    for (int attempt = 0; attempt < kMaxPlacementAttempts; ++attempt) {
        fnd::FileError e;
        // A complete file gets the permissions of the user's other files; until now only the user could read it.
        chmod(temp.c_str(), 0644);
        if (fnd::FileManager::moveItem(temp, target, &e)) {
            placed = target;
            return {};
        }
        // Only a taken name is worth another try. Other failures, such as a full disk, would
        // repeat, so they end here with their errno.
        if (e.code != EEXIST || !unique) return {WebDavErrorKind::LocalFile, 0, e.code};
        std::string next = unique(destination);
        // The unique path must stay in the folder that was asked for.
        if (next == target || fnd::DeletingLastPathComponent(next) != fnd::DeletingLastPathComponent(destination) ||
            !IsSafeNameComponent(fnd::LastPathComponent(next)))
            return {WebDavErrorKind::LocalFile, 0, EEXIST};
        target = next;
    }
    return {WebDavErrorKind::LocalFile, 0, EEXIST};
}

// An absolute path without empty, "." or ".." parts: the folder named is the folder written to.
bool IsPlainAbsolutePath(const std::string& path)
{
    if (path.size() < 2 || path.front() != '/') return false;
    // Walks the parts between slashes. "/music/a.mp3" passes with "music" and "a.mp3";
    // "/music//a.mp3" fails on the empty middle part, and "/music/" on the empty last one.
    for (size_t start = 1;;) {
        size_t slash = path.find('/', start);
        std::string_view part = std::string_view(path).substr(start, slash == std::string::npos ? slash : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

} // namespace

void WebDavClient::deliver(const std::weak_ptr<Core>& core, const CancelFlag& cancelled, Report report)
{
    // The conditions are tested inside the posted closure, not before posting, so a cancel that
    // comes while the report waits in the queue still suppresses it. The closure shares ownership
    // of the flag, which keeps the request reachable for cancelAllRequests until then.
    fnd::RunLoop::main().post([core, cancelled, report = std::move(report)] {
        auto c = core.lock();
        if (!c || cancelled->load() || !c->delegate) return;
        report(*c->delegate, *c->owner);
    });
}

WebDavClient::WebDavClient(std::shared_ptr<WebDavSession> session)
    : mSession(std::move(session)), mCore(std::make_shared<Core>())
{
    mCore->owner = this;
}

WebDavClient::~WebDavClient()
{
    cancelAllRequests();
}

void WebDavClient::setDelegate(WebDavClientDelegate* delegate)
{
    mCore->delegate = delegate;
}

void WebDavClient::cancelAllRequests()
{
    // Does not wait for the workers: it only sets flags. An expired entry belongs to a request
    // whose work and report are both over.
    for (auto& weak : mRequests)
        if (auto flag = weak.lock()) flag->store(true);
    mRequests.clear();
}

CancelFlag WebDavClient::startRequest(std::function<void(const CancelFlag&)> work)
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // Finished requests are dropped here, so the list does not grow over the life of a long-used
    // client.
    std::erase_if(mRequests, [](const auto& weak) { return weak.expired(); });
    // Listed before the work is handed over, so a request still waiting for a worker can be
    // cancelled too.
    mRequests.push_back(cancelled);
    mSession->runRequest(cancelled, [work = std::move(work), cancelled] { work(cancelled); });
    return cancelled;
}

void WebDavClient::failLater(Report report)
{
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    // The refusal gets a flag like a real request, so cancelAllRequests silences it as well.
    mRequests.push_back(cancelled);
    deliver(mCore, cancelled, std::move(report));
}

void WebDavClient::loadMetadata(const std::string& path, const std::string& hash)
{
    const auto account = mSession->requestAccount();
    // The first reason that applies is reported: without an account the path is not examined.
    WebDavError refusal{!account ? WebDavErrorKind::NotLinked
                        : !IsValidCloudPath(path) ? WebDavErrorKind::InvalidPath : WebDavErrorKind::None};
    if (refusal)
        return failLater([path, refusal](WebDavClientDelegate& d, WebDavClient& c) { d.loadMetadataFailed(c, path, refusal); });

    const std::string folder = FolderServerPath(account->account, path);
    std::weak_ptr<Core> core = mCore;
    // The closure copies its values and does not capture `this`, because the client may be
    // destroyed while the worker runs.
    startRequest([account = *account, timeouts = mSession->timeouts(), folder, path, hash, core](const CancelFlag& cancelled) {
        // complete() is called on the worker, so the time it takes does not hold up the main
        // thread. Depth 1 asks for the folder and its direct entries.
        TransferRequest request = PropfindRequest(account.complete(), path, 1, timeouts);
        // A plain pointer is enough here: the work closure owns the flag for the whole transfer.
        request.cancelled = cancelled.get();
        TransferResult reply = PerformTransfer(request);
        WebDavError error = ReplyError(reply, 207);
        WebDavMetadata metadata{path, {}, {}};
        if (!error) {
            if (auto listing = ParseFolderListing(reply.body, folder)) metadata.contents = std::move(listing->entries);
            else error = {WebDavErrorKind::BadReply};
        }
        metadata.hash = ListingHash(metadata.contents);
        deliver(core, cancelled, [error, metadata = std::move(metadata), hash](WebDavClientDelegate& d, WebDavClient& c) {
            // The error is tested before the hash, because a failed request carries the hash of an
            // empty listing, which could equal the one shown now. An empty `hash` forces a full
            // answer.
            if (error) {
                // The session is told before the delegate, because the delegate may destroy the
                // client in its callback. Nothing touches the client afterwards.
                if (error.kind == WebDavErrorKind::Unauthorized) c.mSession->reportAuthorizationFailure();
                d.loadMetadataFailed(c, metadata.path, error);
            } else if (!hash.empty() && hash == metadata.hash) {
                d.metadataUnchanged(c, metadata.path);
            } else {
                d.loadedMetadata(c, metadata);
            }
        });
    });
}

void WebDavClient::loadAccountInfo()
{
    const auto account = mSession->requestAccount();
    if (!account)
        return failLater([](WebDavClientDelegate& d, WebDavClient& c) { d.loadAccountInfoFailed(c, {WebDavErrorKind::NotLinked}); });
    WebDavAccountInfo info{ServerAddressHost(account->account.server)};
    std::weak_ptr<Core> core = mCore;
    startRequest([account = *account, timeouts = mSession->timeouts(), info, core](const CancelFlag& cancelled) {
        // Depth 0 on the root is the smallest question that shows whether the server accepts the
        // account. The reply body is not read; the display name comes from the stored address.
        TransferRequest request = PropfindRequest(account.complete(), "/", 0, timeouts);
        request.cancelled = cancelled.get();
        WebDavError error = ReplyError(PerformTransfer(request), 207);
        deliver(core, cancelled, [error, info](WebDavClientDelegate& d, WebDavClient& c) {
            if (!error) return d.loadedAccountInfo(c, info);
            if (error.kind == WebDavErrorKind::Unauthorized) c.mSession->reportAuthorizationFailure();
            d.loadAccountInfoFailed(c, error);
        });
    });
}

void WebDavClient::loadFile(const std::string& path, const std::string& destinationPath, UniquePath unique)
{
    const auto account = mSession->requestAccount();
    const std::string folder = fnd::DeletingLastPathComponent(destinationPath);
    WebDavError refusal;
    if (!account) refusal = {WebDavErrorKind::NotLinked};
    else if (path == "/" || !IsValidCloudPath(path) || !IsPlainAbsolutePath(destinationPath) ||
             !IsSafeNameComponent(fnd::LastPathComponent(destinationPath)))
        refusal = {WebDavErrorKind::InvalidPath};
    else if (!fnd::FileManager::isDirectory(folder))
        refusal = {WebDavErrorKind::LocalFile, 0, ENOENT};
    if (refusal)
        return failLater([path, refusal](WebDavClientDelegate& d, WebDavClient& c) { d.loadFileFailed(c, path, refusal); });

    std::string temp = fnd::AppendingPathComponent(mSession->temporaryFolder(), std::string(kDownloadFilePrefix) + "XXXXXX");
    std::weak_ptr<Core> core = mCore;
    // The lambda is mutable because mkostemp writes the chosen name over the X's in its own copy
    // of `temp`.
    startRequest([account = *account, timeouts = mSession->timeouts(), temp, path, destinationPath, unique,
                  core](const CancelFlag& cancelled) mutable {
        TransferRequest request = DownloadRequest(account.complete(), path, -1, timeouts);
        auto finish = [&](WebDavError error, std::string placed) {
            // Copies everything it needs, since it runs on the main thread after the worker's
            // local variables are gone.
            deliver(core, cancelled, [error, placed, path](WebDavClientDelegate& d, WebDavClient& c) {
                if (!error) return d.loadedFile(c, placed, path);
                if (error.kind == WebDavErrorKind::Unauthorized) c.mSession->reportAuthorizationFailure();
                d.loadFileFailed(c, path, error);
            });
        };
        // mkostemp makes the file 0600 with O_EXCL: nobody else reads a partial download.
        int fd = mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return finish({WebDavErrorKind::LocalFile, 0, errno}, {});

        int64_t lastNs = 0;
        // Below any real fraction, so the first call gets through: 0 - (-1) is well over a
        // percent.
        float lastFraction = -1;
        request.fileFd = fd;
        request.cancelled = cancelled.get();
        request.progress = [&](int64_t received, int64_t expected) {
            float fraction = expected > 0 ? std::clamp(static_cast<float>(received) / static_cast<float>(expected), 0.0f, 1.0f) : 0.0f;
            int64_t now = fnd::Clock::realNowNs();
            // After 0.500, a step to 0.505 is dropped within 100 ms and reported later than that;
            // 0.520 is reported at once. When the size is unknown the fraction stays 0, so
            // progress is reported once.
            if (fraction == lastFraction || (fraction - lastFraction < 0.01f && now - lastNs < kProgressIntervalNs)) return;
            lastFraction = fraction;
            lastNs = now;
            deliver(core, cancelled, [fraction, path](WebDavClientDelegate& d, WebDavClient& c) {
                d.loadProgress(c, fraction, path);
            });
        };
        TransferResult reply = PerformTransfer(request);
        WebDavError error = ReplyError(reply, 200);
        // The file must be on the disk before its name is: a crash must not leave an empty song behind.
        if (!error && fsync(fd) != 0) error = {WebDavErrorKind::LocalFile, 0, errno};
        // The descriptor is closed on failure too, but an earlier error is kept as the real cause.
        // A close can itself bring up a delayed write error, so it must come before the file is
        // placed.
        if (close(fd) != 0 && !error) error = {WebDavErrorKind::LocalFile, 0, errno};
        std::string placed;
        if (!error && !cancelled->load()) error = Place(temp, destinationPath, unique, placed);
        if (error || cancelled->load()) unlink(temp.c_str());
        finish(error, placed);
    });
}

} // namespace cloud
