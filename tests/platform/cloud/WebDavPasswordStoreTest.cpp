// The WebDAV password in the desktop's secret store: a real gnome-keyring on
// a private session bus keeps it, the account file only the address and the
// user name; where the store is missing, has no keyring, is locked or is
// silent, the password stays in the user's own file, the link says why, and
// no call holds the caller past the store's deadline. An account file of the
// older kind hands its password to a store that works, and to no other.

#include "WebDavTestSupport.h"

#include "platform/cloud/SecretStore.h"
#include "platform/cloud/WebDavClient.h"
#include "platform/cloud/WebDavSession.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "support/foundation/FailingIo.h"
#include "support/foundation/KeyringDaemon.h"
#include "support/foundation/PrivateSessionBus.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/webdav/WebDavServers.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using webdavtest::RunUntil;
using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Makes gnome-keyring's keyring of that name ("login", or "session", kept in memory and never
// locked) the one new passwords go into; the items already kept stay where they are.
bool SetDefaultKeyring(const std::string& name)
{
    const std::string path = "/org/freedesktop/secrets/collection/" + name;
    GError* error = nullptr;
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address ? address : "", GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    GVariant* reply = bus ? g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                        "org.freedesktop.Secret.Service", "SetAlias",
                                                        g_variant_new("(so)", "default", path.c_str()), nullptr,
                                                        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error)
                          : nullptr;
    if (error) ADD_FAILURE() << error->message;
    g_clear_error(&error);
    if (reply) g_variant_unref(reply);
    if (bus) {
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    return reply != nullptr;
}

class WebDavPasswordStoreTest : public webdavtest::ServedAccountTest {
protected:
    std::string accountFile() const
    {
        std::string text;
        fnd::ReadWholeFile(accountPath, text);
        return text;
    }
    unsigned accountFileMode() const
    {
        struct stat st{};
        return stat(accountPath.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    // Whether a session made now from the account file lists the server's top folder.
    bool laterSessionLists()
    {
        auto later = cloud::WebDavSession::make(accountPath);
        cloud::WebDavClient client(later);
        webdavtest::AnswerRecorder recorder;
        client.setDelegate(&recorder);
        client.loadMetadata("/");
        RunUntil([&] { return recorder.answers() > 0; });
        return recorder.listings.size() == 1;
    }
};

// With a gnome-keyring of the test's own on a private session bus (skipped where neither starts).
class WebDavKeyringTest : public WebDavPasswordStoreTest {
protected:
    void SetUp() override
    {
        WebDavPasswordStoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (bus.address().empty()) GTEST_SKIP() << bus.error();
        keyring.emplace();
        if (!keyring->error().empty()) GTEST_SKIP() << keyring->error();
    }

    fndtest::PrivateSessionBus bus;
    std::optional<fndtest::KeyringDaemon> keyring;
};

TEST_F(WebDavKeyringTest, ThePasswordIsInTheSecretStoreAndOnlyTheAddressAndNameInTheFile)
{
    ASSERT_FALSE(link());
    EXPECT_EQ(session->passwordFileNotice(), "");
    const std::string file = accountFile();
    EXPECT_EQ(file.find(kPassword), std::string::npos) << file;
    EXPECT_NE(file.find(server.url()), std::string::npos) << file;
    EXPECT_NE(file.find(kUser), std::string::npos) << file;
    EXPECT_EQ(cloud::LookUpPassword(server.url(), kUser), kPassword);
    EXPECT_TRUE(laterSessionLists()) << "a later start reads the password from the store";

    // A store that stops answering holds a request back once, for its deadline, and not again.
    keyring->pause();
    auto later = cloud::WebDavSession::make(accountPath);
    ASSERT_TRUE(later->isLinked());
    auto start = Clock::now();
    EXPECT_EQ(later->requestAccount()->complete().password, "");
    EXPECT_LT(SecondsSince(start), cloud::kSecretStoreSeconds + 1);
    start = Clock::now();
    later->requestAccount()->complete();
    EXPECT_LT(SecondsSince(start), 0.2);
    keyring->resume();

    session->unlinkAll();
    EXPECT_FALSE(fnd::FileManager::fileExists(accountPath));
    ASSERT_TRUE(RunUntil([&] { return !session->isWaitingForSecretStore(); }, 10));
    cloud::SecretStoreOutcome why;
    EXPECT_EQ(cloud::LookUpPassword(server.url(), kUser, &why), std::nullopt) << "unlinking removes the secret";
    EXPECT_TRUE(why.problem.find("not in") != std::string::npos) << why.problem;
}

TEST_F(WebDavKeyringTest, LinkingTheSameAccountAgainKeepsTheStoreAsTheAccountFileNeedsIt)
{
    ASSERT_TRUE(SetDefaultKeyring("session"));
    ASSERT_FALSE(link());

    // The store takes the password again but the file cannot be rewritten: the file
    // as it was still finds its password.
    fnd::SetWriteFunctionForTesting(&fndtest::DiskFullWrite);
    const cloud::WebDavError unsaved = link();
    fnd::SetWriteFunctionForTesting(nullptr);
    EXPECT_EQ(unsaved.kind, cloud::WebDavErrorKind::LocalFile);
    EXPECT_EQ(cloud::LookUpPassword(server.url(), kUser), kPassword);
    EXPECT_TRUE(laterSessionLists());

    // The store cannot take it again (the keyring for new passwords is locked), so the
    // file keeps it: the old secret, which nothing points at any more, goes.
    session->unlinkAll();
    ASSERT_FALSE(link());
    ASSERT_EQ(cloud::LookUpPassword(server.url(), kUser), kPassword);
    ASSERT_TRUE(SetDefaultKeyring("login"));
    ASSERT_TRUE(keyring->lock());
    ASSERT_FALSE(link());
    EXPECT_EQ(session->passwordFileNotice(), "The desktop's password store is locked.");
    EXPECT_NE(accountFile().find(kPassword), std::string::npos);
    EXPECT_EQ(cloud::LookUpPassword(server.url(), kUser), std::nullopt);
    EXPECT_TRUE(laterSessionLists());
}

TEST_F(WebDavKeyringTest, ThePasswordIsLookedUpOnceAsTheSessionIsMadeAndNotOnEachRequest)
{
    ASSERT_FALSE(link());

    enum class Store { Silent, Locked };
    for (Store store : {Store::Silent, Store::Locked}) {
        SCOPED_TRACE(store == Store::Silent ? "a store that never answers" : "a locked keyring");
        if (store == Store::Silent) keyring->pause();
        else ASSERT_TRUE(keyring->lock());
        auto later = cloud::WebDavSession::make(accountPath);
        // The lookup ends on its worker while the main loop goes on.
        ASSERT_TRUE(RunUntil([&] { return !later->isWaitingForSecretStore(); }, 10));
        testing::internal::CaptureStderr();
        const auto start = Clock::now();
        for (int request = 0; request < 3; ++request) EXPECT_EQ(later->requestAccount()->complete().password, "");
        EXPECT_LT(SecondsSince(start), 0.2);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("could not be read"), std::string::npos) << "said once, as the lookup ended: " << said;
        if (store == Store::Silent) keyring->resume();
    }
}

// The store is held still, and only the main loop lets it go on (as a
// person acting in the window would be the next thing to happen): what needs
// the store then gets its answer, which it could not while the main loop
// waited for the store itself.
TEST_F(WebDavKeyringTest, WhatNeedsASilentStoreWaitsForItAndTheMainLoopGoesOn)
{
    enum class Need { ARequestAsTheSessionStarts, Unlinking };
    for (Need need : {Need::ARequestAsTheSessionStarts, Need::Unlinking}) {
        SCOPED_TRACE(need == Need::Unlinking ? "unlinking" : "a request as the session starts");
        ASSERT_FALSE(link());
        keyring->pause();
        fnd::RunLoop::main().post([&] { keyring->resume(); });
        if (need == Need::ARequestAsTheSessionStarts) {
            // The password is looked up as the session is made; the request waits for it.
            auto later = cloud::WebDavSession::make(accountPath);
            cloud::WebDavClient client(later);
            webdavtest::AnswerRecorder recorder;
            client.setDelegate(&recorder);
            client.loadMetadata("/");
            ASSERT_TRUE(RunUntil([&] { return recorder.answers() > 0; }));
            EXPECT_EQ(recorder.listings.size(), 1u) << "the request went with the password the store gave";
            EXPECT_TRUE(recorder.failures.empty());
            session->unlinkAll();
        } else {
            session->unlinkAll();
            EXPECT_FALSE(fnd::FileManager::fileExists(accountPath)) << "the account goes at once";
        }
        ASSERT_TRUE(RunUntil([&] { return !session->isWaitingForSecretStore(); }, 10));
        EXPECT_EQ(cloud::LookUpPassword(server.url(), kUser), std::nullopt) << "the secret went with the account";
    }
}

// Signing in and unlinking with a store that never answers: each ends as it
// should (the password kept in the file, the account gone), and not one call
// on the store was made from the main thread.
TEST_F(WebDavKeyringTest, NoCallOnTheStoreIsMadeFromTheMainThread)
{
    std::atomic<int> fromMainThread{0}, calls{0};
    cloud::SetSecretStoreCallObserverForTesting([&] {
        ++calls;
        if (fnd::RunLoop::isMainThread()) ++fromMainThread;
    });
    // Linked again while the store keeps the old secret: the new password cannot go
    // there, and the old secret, which the file no longer points at, is to go.
    ASSERT_FALSE(link());
    keyring->pause();
    ASSERT_FALSE(link());
    EXPECT_EQ(session->passwordFileNotice(), "The desktop's password store did not answer in time.");
    EXPECT_NE(accountFile().find(kPassword), std::string::npos);
    keyring->resume();
    // Unlinked while the store keeps the secret.
    ASSERT_FALSE(link());
    keyring->pause();
    session->unlinkAll();
    EXPECT_FALSE(fnd::FileManager::fileExists(accountPath));
    ASSERT_TRUE(RunUntil([&] { return !session->isWaitingForSecretStore(); }, 20));
    cloud::SetSecretStoreCallObserverForTesting({});
    keyring->resume();
    EXPECT_GE(calls.load(), 5) << "the store was asked each time";
    EXPECT_EQ(fromMainThread.load(), 0);
}

TEST_F(WebDavPasswordStoreTest, WhereTheStoreCannotTakeItThePasswordStaysInTheUsersFileAndTheLinkSaysWhy)
{
    enum class Store { NoSessionBus, Gone, NoKeyring, Locked, Silent };
    struct Case {
        const char* what;
        Store store;
        const char* said;
    } cases[] = {
        {"no session bus", Store::NoSessionBus, "There is no desktop session bus to reach a password store."},
        {"a store that has gone away", Store::Gone, "The desktop's password store is not available."},
        {"no keyring to keep it in", Store::NoKeyring,
         "The desktop's password store has no keyring to keep the password in."},
        {"a locked keyring", Store::Locked, "The desktop's password store is locked."},
        {"a store that never answers", Store::Silent, "The desktop's password store did not answer in time."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<fndtest::NoSessionBus> noBus;
        std::optional<fndtest::PrivateSessionBus> bus;
        std::optional<fndtest::KeyringDaemon> keyring;
        if (c.store == Store::NoSessionBus) {
            noBus.emplace();
        } else {
            bus.emplace();
            if (bus->address().empty()) GTEST_SKIP() << bus->error();
            keyring.emplace(c.store == Store::NoKeyring ? fndtest::KeyringDaemon::Keyring::None
                                                        : fndtest::KeyringDaemon::Keyring::Unlocked);
            if (!keyring->error().empty()) GTEST_SKIP() << keyring->error();
            if (c.store == Store::Locked) ASSERT_TRUE(keyring->lock());
            if (c.store == Store::Silent) keyring->pause();
            if (c.store == Store::Gone) keyring.reset();
        }
        const auto start = Clock::now();
        ASSERT_FALSE(link());
        EXPECT_LT(SecondsSince(start), cloud::kSecretStoreSeconds + 2);
        EXPECT_EQ(session->passwordFileNotice(), c.said);
        EXPECT_NE(accountFile().find(kPassword), std::string::npos);
        EXPECT_EQ(accountFileMode(), 0600u) << "readable by the user alone";

        // A later start tries to move the password into the store, off the caller's thread, and
        // where the store cannot take it leaves the file as it was.
        const std::string kept = accountFile();
        const auto made = Clock::now();
        auto later = cloud::WebDavSession::make(accountPath);
        EXPECT_LT(SecondsSince(made), 0.5);
        ASSERT_TRUE(RunUntil([&] { return !later->isWaitingForSecretStore(); }, 10));
        EXPECT_EQ(accountFile(), kept);
        EXPECT_EQ(later->requestAccount()->complete().password, kPassword);
        later.reset();
        EXPECT_TRUE(laterSessionLists());
        if (keyring) keyring->resume();
        session->unlinkAll();
    }
}

TEST_F(WebDavKeyringTest, AnAccountKeptTheOldWayMovesItsPasswordIntoAWorkingStore)
{
    const cloud::WebDavAccount old{server.url(), kUser, kPassword};

    ASSERT_TRUE(cloud::SaveAccount(accountPath, old));
    auto loaded = cloud::WebDavSession::make(accountPath);
    ASSERT_TRUE(RunUntil([&] { return !loaded->isWaitingForSecretStore(); }, 10));
    const std::string file = accountFile();
    EXPECT_EQ(file.find(kPassword), std::string::npos) << file;
    EXPECT_EQ(cloud::LoadAccount(accountPath), (cloud::WebDavAccount{server.url(), kUser, "", true})) << file;
    EXPECT_EQ(accountFileMode(), 0600u);
    EXPECT_EQ(cloud::LookUpPassword(server.url(), kUser), kPassword);
    EXPECT_EQ(loaded->requestAccount()->complete().password, kPassword);
    EXPECT_TRUE(laterSessionLists()) << "a later start reads the moved password from the store";
    loaded->unlinkAll();
    ASSERT_TRUE(RunUntil([&] { return !loaded->isWaitingForSecretStore(); }, 10));
    EXPECT_EQ(cloud::LookUpPassword(server.url(), kUser), std::nullopt) << "unlinking removes the moved secret";

    // Unlinked while the password is on its way: neither the file nor the secret is left.
    ASSERT_TRUE(cloud::SaveAccount(accountPath, old));
    loaded = cloud::WebDavSession::make(accountPath);
    loaded->unlinkAll();
    ASSERT_TRUE(RunUntil([&] { return !loaded->isWaitingForSecretStore(); }, 10));
    EXPECT_FALSE(fnd::FileManager::fileExists(accountPath));
    EXPECT_EQ(cloud::LookUpPassword(server.url(), kUser), std::nullopt);
}

TEST_F(WebDavPasswordStoreTest, AnAccountKeptTheOldWayStillLoads)
{
    const cloud::WebDavAccount old{server.url(), kUser, kPassword};
    ASSERT_TRUE(cloud::SaveAccount(accountPath, old));
    EXPECT_EQ(cloud::WebDavSession::make(accountPath)->requestAccount()->complete(), old);
    EXPECT_TRUE(laterSessionLists());
}

TEST(SecretStoreDeadline, ACallThatEndsSoonAfterItsDeadlineKeepsASuccessButNotAFailure)
{
    const auto late = std::chrono::duration<double>(cloud::kSecretStoreSeconds + 0.2);
    const cloud::SecretStoreOutcome stored = cloud::RunUnderSecretStoreDeadline([late] {
        std::this_thread::sleep_for(late);
        return cloud::SecretStoreOutcome{true, false, {}};
    });
    EXPECT_TRUE(stored.done) << stored.problem;
    EXPECT_FALSE(stored.noAnswer);

    const cloud::SecretStoreOutcome refused = cloud::RunUnderSecretStoreDeadline([late] {
        std::this_thread::sleep_for(late);
        return cloud::SecretStoreOutcome{false, false, "cancelled"};
    });
    EXPECT_FALSE(refused.done);
    EXPECT_TRUE(refused.noAnswer);
    EXPECT_EQ(refused.problem, "The desktop's password store did not answer in time.");
}

} // namespace
