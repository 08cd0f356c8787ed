// A server that lies: hostile names in a listing, no XML, a listing or a
// file cut short, a false length, a stall. Each ends in a clear failure or
// in the entry being left out; nothing is written outside the chosen folder
// and no partial file is left anywhere.

#include "WebDavTestSupport.h"

#include "platform/cloud/WebDavClient.h"
#include "platform/cloud/WebDavSession.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/webdav/WebDavServers.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using webdavtest::FilesBelow;
using webdavtest::RunUntil;
using Files = std::set<std::string>;
using Kind = cloud::WebDavErrorKind;

class WebDavHostileServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!webdavtest::ScriptedWebDavServer::available()) GTEST_SKIP() << "python3 is not installed";
        fnd::FileManager::createDirectory(logs, true);
        ASSERT_TRUE(server.start("pw", logs)) << server.error();
        session->setTimeoutsForTesting({5, 1});   // a stall ends after a second
        std::optional<cloud::WebDavError> linked;
        session->link({server.url(), "any", "pw"}, [&](const cloud::WebDavError& e) { linked = e; });
        ASSERT_TRUE(RunUntil([&] { return linked.has_value(); }));
        ASSERT_FALSE(*linked) << cloud::WebDavErrorText(*linked);
        client.setDelegate(&recorder);
        fnd::FileManager::createDirectory(chosen, true);
    }

    void TearDown() override
    {
        client.cancelAllRequests();
        RunUntil([&] { return session->runningRequestCount() == 0; }, 10);
        fnd::RunLoop::main().runOnce(0);
    }

    cloud::WebDavError failureOf(const std::function<void()>& request)
    {
        recorder = {};
        request();
        EXPECT_TRUE(RunUntil([&] { return recorder.answers() > 0; }));
        return recorder.failures.empty() ? cloud::WebDavError{} : recorder.failures[0];
    }

    // Everything in the sandbox but the server's logs.
    Files written() const
    {
        Files files;
        for (const auto& f : FilesBelow(sandbox.home()))
            if (f.rfind("logs/", 0) != 0 && f.rfind("Library/WebDAV/", 0) != 0) files.insert(f);
        return files;
    }

    fndtest::TemporarySandbox sandbox;
    const std::string logs = sandbox.home() + "/logs";
    const std::string chosen = sandbox.documents() + "/Chosen";
    webdavtest::ScriptedWebDavServer server;
    std::shared_ptr<cloud::WebDavSession> session = cloud::WebDavSession::make(sandbox.home() + "/Library/WebDAV/Account.plist");
    cloud::WebDavClient client{session};
    webdavtest::AnswerRecorder recorder;
};

TEST_F(WebDavHostileServerTest, AListingKeepsOnlySafeNamesDirectlyInsideTheFolder)
{
    client.loadMetadata("/hostile");
    ASSERT_TRUE(RunUntil([&] { return recorder.answers() > 0; }));
    ASSERT_EQ(recorder.listings.size(), 1u);
    // The entity is not expanded (no file is read into a name); the other host's
    // href counts by its path only, and nothing is ever asked of that host.
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"ok.mid", "remote.mid", "&xxe;.mid"}));
}

TEST_F(WebDavHostileServerTest, BrokenAndShortRepliesAndBadFilesFailWithoutLeavingAnything)
{
    struct Case {
        const char* what;
        std::function<void(cloud::WebDavClient&, const std::string& into)> request;
        Kind kind;
    } cases[] = {
        {"no XML", [](auto& c, auto&) { c.loadMetadata("/broken"); }, Kind::BadReply},
        {"a listing cut short", [](auto& c, auto&) { c.loadMetadata("/short"); }, Kind::Interrupted},
        {"a false 2 GiB length", [](auto& c, auto& into) { c.loadFile("/false-length.mid", into + "/f.mid"); }, Kind::TooLarge},
        {"a file cut short", [](auto& c, auto& into) { c.loadFile("/cut-short.mid", into + "/c.mid"); }, Kind::Interrupted},
        {"a stalled file", [](auto& c, auto& into) { c.loadFile("/stall.mid", into + "/s.mid"); }, Kind::Interrupted},
        {"a missing file", [](auto& c, auto& into) { c.loadFile("/none.mid", into + "/n.mid"); }, Kind::NotFound},
        {"a redirect to file://", [](auto& c, auto& into) { c.loadFile("/moved.mid", into + "/m.mid"); }, Kind::HttpStatus},
    };
    for (const auto& c : cases) {
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(failureOf([&] { c.request(client, chosen); }).kind, c.kind) << c.what;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8)) << c.what;
        EXPECT_EQ(written(), Files{}) << c.what;
    }
}

TEST_F(WebDavHostileServerTest, OnlyASafeNameInTheChosenFolderIsEverWritten)
{
    const std::string outside = sandbox.documents() + "/x.mid";
    for (const std::string& into : {chosen + "/../x.mid", chosen + "/", chosen + "/a\nb.mid", chosen + "/\xff.mid",
                                    sandbox.documents() + "/Missing/x.mid"})
        EXPECT_EQ(failureOf([&] { client.loadFile("/ok.mid", into); }).kind, into.find("Missing") != std::string::npos
                                                                                   ? Kind::LocalFile
                                                                                   : Kind::InvalidPath)
            << into;
    for (const char* path : {"/../ok.mid", "/hostile/../ok.mid", "ok.mid", "/", "/a\\b.mid"})
        EXPECT_EQ(failureOf([&] { client.loadFile(path, chosen + "/ok.mid"); }).kind, Kind::InvalidPath) << path;
    EXPECT_EQ(written(), Files{});

    // A "unique" name that would leave the folder is not taken either.
    ASSERT_TRUE(fnd::WriteFileAtomically(chosen + "/ok.mid", "mine"));
    EXPECT_EQ(failureOf([&] {
                  client.loadFile("/hostile/ok.mid", chosen + "/ok.mid", [&](const std::string&) { return outside; });
              }).kind,
              Kind::LocalFile);
    EXPECT_EQ(written(), Files{"Documents/Chosen/ok.mid"});

    failureOf([&] { client.loadFile("/hostile/ok.mid", chosen + "/copy.mid"); });
    EXPECT_EQ(recorder.loaded, std::vector<std::string>{chosen + "/copy.mid"});
    EXPECT_EQ(written(), (Files{"Documents/Chosen/copy.mid", "Documents/Chosen/ok.mid"}));
}

} // namespace
