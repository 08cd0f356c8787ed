#pragma once
// Requests to the linked WebDAV server for one screen: a folder's listing
// with its change hash, the account's name, and file downloads with
// progress. Every answer arrives later on the main thread through the
// delegate; none arrives after the client has gone or was cancelled.
//
// A download goes into a temporary file that only the user can read, and
// only a whole file is moved to its place, never over an existing file; a
// failed or cancelled download leaves nothing behind.

#include "platform/cloud/WebDavError.h"
#include "platform/cloud/WebDavListing.h"
#include "platform/cloud/WorkerThreads.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cloud {

class WebDavClient;
class WebDavSession;

// A listed folder: its cloud path, the hash of the listing and its entries
// (each entry's path is AppendCloudPath(path, entry.name)).
struct WebDavMetadata {
    std::string path;
    std::string hash;
    std::vector<WebDavEntry> contents;
};

struct WebDavAccountInfo {
    std::string displayName;   // which server the account is on: "host[:port]"
};

class WebDavClientDelegate {
public:
    virtual ~WebDavClientDelegate() = default;
    virtual void loadedMetadata(WebDavClient& client, const WebDavMetadata& metadata) { (void)client, (void)metadata; }
    // The listing's hash equals the one the request was given.
    virtual void metadataUnchanged(WebDavClient& client, const std::string& path) { (void)client, (void)path; }
    virtual void loadMetadataFailed(WebDavClient& client, const std::string& path, const WebDavError& error)
    {
        (void)client, (void)path, (void)error;
    }
    virtual void loadedAccountInfo(WebDavClient& client, const WebDavAccountInfo& info) { (void)client, (void)info; }
    virtual void loadAccountInfoFailed(WebDavClient& client, const WebDavError& error) { (void)client, (void)error; }
    // 0 to 1, as the file at cloud `path` arrives.
    virtual void loadProgress(WebDavClient& client, float progress, const std::string& path)
    {
        (void)client, (void)progress, (void)path;
    }
    // The file at cloud `path` stands at `localPath` (the path asked for, or the unique one in its place).
    virtual void loadedFile(WebDavClient& client, const std::string& localPath, const std::string& path)
    {
        (void)client, (void)localPath, (void)path;
    }
    virtual void loadFileFailed(WebDavClient& client, const std::string& path, const WebDavError& error)
    {
        (void)client, (void)path, (void)error;
    }
};

class WebDavClient {
public:
    explicit WebDavClient(std::shared_ptr<WebDavSession> session);
    // Cancels its requests.
    ~WebDavClient();
    WebDavClient(const WebDavClient&) = delete;
    WebDavClient& operator=(const WebDavClient&) = delete;

    // Not owned.
    void setDelegate(WebDavClientDelegate* delegate);

    // `hash`: that of the listing shown now, or empty.
    void loadMetadata(const std::string& path, const std::string& hash = {});
    void loadAccountInfo();

    // Gives the path to use when `takenPath` is taken by another file.
    using UniquePath = std::function<std::string(const std::string& takenPath)>;
    // Downloads the file at cloud `path` to `destinationPath`: an absolute
    // path without "." or ".." parts, whose folder must exist and whose last
    // part must be one safe name. When that name is
    // taken by the time the file is complete, it goes to `unique(path)`; without
    // `unique` that is a failure. Runs on a worker, so `unique` must be safe there.
    void loadFile(const std::string& path, const std::string& destinationPath, UniquePath unique = {});

    // No answers after this for the requests made so far; running downloads stop and leave nothing.
    void cancelAllRequests();

private:
    struct Core;
    using Report = std::function<void(WebDavClientDelegate&, WebDavClient&)>;
    // Runs the report on the main thread, unless the request was cancelled or its client has gone.
    static void deliver(const std::weak_ptr<Core>& core, const CancelFlag& cancelled, Report report);
    CancelFlag startRequest(std::function<void(const CancelFlag&)> work);
    void failLater(Report report);

    std::shared_ptr<WebDavSession> mSession;
    std::shared_ptr<Core> mCore;
    std::vector<std::weak_ptr<std::atomic<bool>>> mRequests;
};

} // namespace cloud
