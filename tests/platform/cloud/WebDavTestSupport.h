#pragma once
// What the WebDAV client tests share: a delegate that keeps every answer, a
// count of running requests, the main loop run until something arrived, and
// the files a test left on disk (support/webdav/FileTree.h).

#include "platform/cloud/WebDavClient.h"
#include "platform/cloud/WebDavSession.h"
#include "support/webdav/FileTree.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace webdavtest {

struct AnswerRecorder : cloud::WebDavClientDelegate {
    std::vector<cloud::WebDavMetadata> listings;
    std::vector<std::string> unchanged;
    std::vector<cloud::WebDavError> failures;
    std::vector<std::string> accountNames;
    std::vector<float> progress;
    std::vector<std::string> loaded;

    size_t answers() const { return listings.size() + unchanged.size() + failures.size() + accountNames.size() + loaded.size(); }
    // The names of the last listing, in its order; folders end in "/".
    std::vector<std::string> names() const;

    void loadedMetadata(cloud::WebDavClient&, const cloud::WebDavMetadata& m) override { listings.push_back(m); }
    void metadataUnchanged(cloud::WebDavClient&, const std::string& path) override { unchanged.push_back(path); }
    void loadMetadataFailed(cloud::WebDavClient&, const std::string&, const cloud::WebDavError& e) override { failures.push_back(e); }
    void loadedAccountInfo(cloud::WebDavClient&, const cloud::WebDavAccountInfo& i) override { accountNames.push_back(i.displayName); }
    void loadAccountInfoFailed(cloud::WebDavClient&, const cloud::WebDavError& e) override { failures.push_back(e); }
    void loadProgress(cloud::WebDavClient&, float p, const std::string&) override { progress.push_back(p); }
    void loadedFile(cloud::WebDavClient&, const std::string& local, const std::string&) override { loaded.push_back(local); }
    void loadFileFailed(cloud::WebDavClient&, const std::string&, const cloud::WebDavError& e) override { failures.push_back(e); }
};

struct RequestCounter : cloud::NetworkRequestDelegate {
    RequestCounter() { cloud::WebDavSession::setNetworkRequestDelegate(this); }
    ~RequestCounter() override { cloud::WebDavSession::setNetworkRequestDelegate(nullptr); }
    void networkRequestStarted() override { ++started, maxRunning = std::max(maxRunning, ++running); }
    void networkRequestStopped() override { --running; }
    int started = 0, running = 0, maxRunning = 0;
};

// Runs the main loop (real time) until `done` holds; false after `seconds`.
bool RunUntil(const std::function<bool()>& done, double seconds = 30);

// `bytes` bytes of a made-up file, the same for the same size.
std::string Filler(size_t bytes);

} // namespace webdavtest
