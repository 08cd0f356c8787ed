// The WebDAV client against a real server (rclone over a temporary folder):
// signing in, listing and entering folders, the change hash, downloads with
// progress into a folder, and what a failure or a cancel leaves behind.

#include "WebDavTestSupport.h"

#include "platform/cloud/WebDavClient.h"
#include "platform/cloud/WebDavSession.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/webdav/WebDavServers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using webdavtest::FilesBelow;
using webdavtest::RunUntil;
using Names = std::vector<std::string>;
using Files = std::set<std::string>;

// Gives each test a client on the base fixture's session, with a recorder as its delegate. The
// recorder is declared before the client because the client's initializer hands out its address.
class WebDavClientTest : public webdavtest::ServedAccountTest {
protected:
    void TearDown() override
    {
        // The client goes first, while the session and server it works with are still there.
        client.reset();
        ServedAccountTest::TearDown();
    }

    // Writes straight into the served folder, past the client, and creates missing parents:
    // "a/inner.mid" also makes the folder "a".
    void put(const std::string& relative, const std::string& bytes)
    {
        std::string path = served + "/" + relative;
        fnd::FileManager::createDirectory(fnd::DeletingLastPathComponent(path), true);
        ASSERT_TRUE(fnd::WriteFileAtomically(path, bytes));
    }

    // One answer to one request.
    void await(size_t answers = 1)
    {
        // The number is the total since the recorder was made, not since the last call, and
        // failures count too. A test's second request therefore waits for 2, its third for 3.
        ASSERT_TRUE(RunUntil([&] { return recorder.answers() >= answers; })) << "no answer from the server";
    }

    std::string read(const std::string& path)
    {
        std::string bytes;
        EXPECT_TRUE(fnd::ReadWholeFile(path, bytes)) << path;
        return bytes;
    }

    webdavtest::RequestCounter requests;
    webdavtest::AnswerRecorder recorder;
    std::unique_ptr<cloud::WebDavClient> client = [this] {
        auto c = std::make_unique<cloud::WebDavClient>(session);
        c->setDelegate(&recorder);
        return c;
    }();
};

TEST_F(WebDavClientTest, SigningInKeepsOnlyAnAccountTheServerAccepts)
{
    EXPECT_EQ(link("wrong").kind, cloud::WebDavErrorKind::Unauthorized);
    EXPECT_FALSE(session->isLinked());
    EXPECT_FALSE(fnd::FileManager::fileExists(session->accountPath()));

    EXPECT_FALSE(link(kPassword));
    EXPECT_TRUE(session->isLinked());
    struct stat st{};
    ASSERT_EQ(stat(session->accountPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A second session made from the same path knows the account only from the file, so this shows
    // what was really written.
    EXPECT_EQ(cloud::WebDavSession::make(session->accountPath())->linkedAccount(),
              (cloud::WebDavAccount{server.url(), kUser, kPassword}));

    client->loadAccountInfo();
    await();
    EXPECT_EQ(recorder.accountNames, Names{server.url().substr(7, server.url().size() - 8)});   // "127.0.0.1:PORT"

    session->unlinkAll();
    EXPECT_FALSE(session->isLinked());
    EXPECT_FALSE(fnd::FileManager::fileExists(session->accountPath()));
    // Still answered, with a failure, though no request goes out; the count of 3 below depends on
    // that.
    client->loadMetadata("/");
    await(2);
    EXPECT_EQ(recorder.failures.back().kind, cloud::WebDavErrorKind::NotLinked);

    EXPECT_EQ(requests.started, 3);   // the two sign-ins and the account: nothing once unlinked
    EXPECT_TRUE(RunUntil([&] { return requests.running == 0; }));
}

TEST_F(WebDavClientTest, ListsAFolderAndTheFoldersInside)
{
    put("b.MID", "b");
    put("a/inner.mid", "i");
    put("song.kar", "kk");
    // Only there to make the folder "c", which must be listed like the others.
    put("c/.keep", "");
    put("notes.txt", "n");
    put("My Songs/für dich.mid", "f");
    ASSERT_FALSE(link(kPassword));

    client->loadMetadata("/");
    await();
    Names names = recorder.names();
    // The server's order is not relied on. Sorting is by byte, so the capital M comes before the
    // small a.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"My Songs/", "a/", "b.MID", "c/", "notes.txt", "song.kar"}));
    for (const auto& e : recorder.listings.back().contents) {
        if (e.name == "song.kar") {
            EXPECT_EQ(e.size, 2);
        }
    }

    client->loadMetadata("/My Songs");
    await(2);
    EXPECT_EQ(recorder.listings.back().path, "/My Songs");
    // The space in the folder and the umlaut in the file name must both come through the request
    // and the answer unchanged.
    EXPECT_EQ(recorder.names(), Names{"für dich.mid"});

    client->loadMetadata("/missing");
    await(3);
    EXPECT_EQ(recorder.failures.back().kind, cloud::WebDavErrorKind::NotFound);
}

TEST_F(WebDavClientTest, TheHashTellsAnUnchangedFolderFromAChangedOne)
{
    put("a.mid", "a");
    ASSERT_FALSE(link(kPassword));
    client->loadMetadata("/");
    await();
    const std::string hash = recorder.listings.back().hash;

    // Sending the known hash back turns the answer into "unchanged" with no listing. That is why
    // three requests leave only two listings below.
    client->loadMetadata("/", hash);
    await(2);
    EXPECT_EQ(recorder.unchanged, Names{"/"});

    put("b.mid", "b");
    client->loadMetadata("/", hash);
    await(3);
    ASSERT_EQ(recorder.listings.size(), 2u);
    EXPECT_NE(recorder.listings.back().hash, hash);
    EXPECT_EQ(recorder.listings.back().contents.size(), 2u);
}

TEST_F(WebDavClientTest, ADownloadArrivesWholeUnderAFreeNameWithProgress)
{
    const std::string song = webdavtest::Filler(600 * 1024);
    put("Songs/big song.mid", song);
    put("Songs/small.mid", "small");
    // Served again before linking, as a restarted server has a new port and the account keeps the
    // URL.
    serve(kPassword, "400K");   // about 1.5 s, so progress shows on the way
    ASSERT_FALSE(link(kPassword));
    const std::string folder = sandbox.documents() + "/Chosen";
    fnd::FileManager::createDirectory(folder, true);
    ASSERT_TRUE(fnd::WriteFileAtomically(folder + "/big song.mid", "the user's own file"));

    // Called with the taken path: "big song.mid" becomes "big song-1.mid", or "-2" if that exists
    // as well.
    auto unique = [](const std::string& taken) {
        std::string path = fnd::DeletingPathExtension(taken) + "-1.mid";
        return fnd::FileManager::fileExists(path) ? fnd::DeletingPathExtension(taken) + "-2.mid" : path;
    };
    client->loadFile("/Songs/big song.mid", folder + "/big song.mid", unique);
    await();
    ASSERT_EQ(recorder.loaded, Names{folder + "/big song-1.mid"}) << (recorder.failures.empty() ? "" : cloud::WebDavErrorText(recorder.failures[0]));
    EXPECT_EQ(read(folder + "/big song-1.mid"), song);
    EXPECT_EQ(read(folder + "/big song.mid"), "the user's own file");
    // Several reports, never falling and ending near 1, show that progress came during the
    // transfer and not just at its end.
    ASSERT_GE(recorder.progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(recorder.progress.begin(), recorder.progress.end()));
    EXPECT_GT(recorder.progress.back(), 0.95f);

    // Without a way to a free name, a taken name is a failure, and nothing is replaced.
    client->loadFile("/Songs/small.mid", folder + "/big song.mid");
    await(2);
    // The second answer is the first failure, as the download before it succeeded.
    EXPECT_EQ(recorder.failures.at(0).kind, cloud::WebDavErrorKind::LocalFile);
    EXPECT_EQ(read(folder + "/big song.mid"), "the user's own file");

    EXPECT_EQ(FilesBelow(sandbox.documents()), (Files{"Chosen/big song-1.mid", "Chosen/big song.mid"}));
    // Neither the finished download nor the refused one may leave a partial file behind.
    EXPECT_EQ(FilesBelow(sandbox.tmp()), Files{});
    struct stat st{};
    ASSERT_EQ(stat((folder + "/big song-1.mid").c_str(), &st), 0);
    // A song is an ordinary document others may read, unlike the account file with its 0600.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(WebDavClientTest, ADownloadCutOffOrLeftBehindLeavesNothing)
{
    put("long.mid", webdavtest::Filler(2 * 1024 * 1024));
    serve(kPassword, "256K");   // 8 s if left to run
    ASSERT_FALSE(link(kPassword));

    // The server goes away half-way.
    client->loadFile("/long.mid", sandbox.documents() + "/long.mid");
    // Waits for more than 5 %, about 105 KB of the 2 MB, so there is partial data to clean up when
    // the server stops.
    ASSERT_TRUE(RunUntil([&] { return !recorder.progress.empty() && recorder.progress.back() > 0.05f; }));
    server.stop();
    await();
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].kind, cloud::WebDavErrorKind::Interrupted);
    EXPECT_EQ(FilesBelow(sandbox.documents()), Files{});
    EXPECT_EQ(FilesBelow(sandbox.tmp()), Files{});

    // The screen that asked goes away half-way: no answer comes, no file is left.
    serve(kPassword, "256K");
    // The kept account names the stopped server's address, so it is dropped and linked anew.
    session->unlinkAll();
    ASSERT_FALSE(link(kPassword));
    // Otherwise the values from the first download would end the next wait before this one had
    // begun.
    recorder.progress.clear();
    client->loadFile("/long.mid", sandbox.documents() + "/long.mid");
    ASSERT_TRUE(RunUntil([&] { return !recorder.progress.empty(); }));
    // Taken before the client goes, so that any answer delivered afterwards shows as a difference.
    const size_t answered = recorder.answers();
    client.reset();
    ASSERT_TRUE(RunUntil([&] { return session->runningRequestCount() == 0; }, 10));
    // The condition never holds, so the loop runs for the whole time and a late callback gets its
    // chance to arrive.
    RunUntil([] { return false; }, 0.2);
    EXPECT_EQ(recorder.answers(), answered);
    EXPECT_EQ(FilesBelow(sandbox.documents()), Files{});
    EXPECT_EQ(FilesBelow(sandbox.tmp()), Files{});
    EXPECT_EQ(requests.running, 0);
}

TEST_F(WebDavClientTest, APasswordChangedOnTheServerIsReportedToTheSession)
{
    struct Delegate : cloud::WebDavSessionDelegate {
        void sessionDidReceiveAuthorizationFailure(cloud::WebDavSession&, const std::string& user) override { users.push_back(user); }
        Names users;
    } delegate;
    session->setDelegate(&delegate);
    ASSERT_FALSE(link(kPassword));
    // The server comes back (on a new port) with another password; the account as kept still names the old one.
    serve("changed");
    // Written directly, because signing in with the old password would now be refused and keep
    // nothing.
    ASSERT_TRUE(cloud::SaveAccount(session->accountPath(), {server.url(), kUser, kPassword}));
    session = cloud::WebDavSession::make(session->accountPath());
    session->setDelegate(&delegate);
    // The old client belongs to the session just replaced, so a new one is needed, with its
    // delegate set again.
    client = std::make_unique<cloud::WebDavClient>(session);
    client->setDelegate(&recorder);
    client->loadMetadata("/");
    await();
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].kind, cloud::WebDavErrorKind::Unauthorized);
    // Exactly one report, naming the user whose password was refused.
    EXPECT_EQ(delegate.users, Names{kUser});
    EXPECT_TRUE(session->isLinked());   // unlinking is the user's choice
    // The delegate is local to this test, while the session lives on into the teardown.
    session->setDelegate(nullptr);
}

} // namespace
