#pragma once
// What the WebDAV client tests share: a delegate that keeps every answer, a
// count of running requests, the main loop run until something arrived, the
// files a test left on disk (support/webdav/FileTree.h), and a fixture with a
// real server that knows one account.

#include "platform/cloud/WebDavClient.h"
#include "platform/cloud/WebDavSession.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/webdav/FileTree.h"
#include "support/webdav/WebDavServers.h"

#include <gtest/gtest.h>

#include <memory>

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

// rclone serves the folder `served` to kUser with kPassword (skipped where
// rclone is missing); the session reads the sandbox's account file.
class ServedAccountTest : public ::testing::Test {
protected:
    static constexpr const char* kUser = "mia";
    static constexpr const char* kPassword = "correct horse";

    void SetUp() override;
    // Requests that ended report their stop on the main loop: heard here, not by the next test.
    void TearDown() override;

    // Serves the folder (again, on a new port) with this password and bandwidth limit.
    void serve(const std::string& password = kPassword, const std::string& bwlimit = {});
    // Links the session to the server with kUser and `password`, and waits for the outcome.
    cloud::WebDavError link(const std::string& password = kPassword);

    fndtest::TemporarySandbox sandbox;
    const std::string served = sandbox.home() + "/served";
    const std::string logs = sandbox.home() + "/logs";
    const std::string accountPath = sandbox.home() + "/Library/WebDAV/Account.plist";
    RcloneServer server;
    std::shared_ptr<cloud::WebDavSession> session = cloud::WebDavSession::make(accountPath);
};

} // namespace webdavtest
