#include "platform/cloud/KeyValueStore.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/foundation/TemporarySandbox.h"

#include "platform/foundation/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Strings = std::vector<std::string>;

class KeyValueStoreTest : public ::testing::Test {
protected:
    // The changes announced by `store`, as "reason:key,key".
    Strings announced(const cloud::KeyValueStore& store) const { return announced(changes, store); }
    static Strings announced(const fndtest::NotificationRecorder& changes, const cloud::KeyValueStore& store)
    {
        Strings out;
        for (const auto& r : changes.received()) {
            if (r.notification.object != &store) continue;
            std::string line = std::to_string(r.notification.userInfo.find(cloud::kChangeReasonKey)->toInteger()) + ":";
            for (const auto& key : *r.notification.userInfo.find(cloud::kChangedKeysKey)->asArray())
                line += *key.asString() + ",";
            out.push_back(line);
        }
        return out;
    }

    fndtest::TemporarySandbox sandbox;
    const std::string account = sandbox.tmp() + "/account";
    fndtest::NotificationRecorder changes{cloud::kDidChangeExternallyNotification};
};

TEST_F(KeyValueStoreTest, ValuesWrittenByOneDeviceReachTheOtherAsExternalChanges)
{
    cloud::KeyValueStore a(account), b(account);
    EXPECT_TRUE(b.synchronize());
    EXPECT_EQ(announced(b), Strings{"1:"});   // the first synchronize is the initial one

    ASSERT_TRUE(a.setObject("Gig.playlist", fnd::Value::Dictionary{{"TypeID", 11}}));
    ASSERT_TRUE(a.setObject("count", 3));
    EXPECT_TRUE(a.synchronize());
    EXPECT_EQ(announced(a), Strings{"1:"});   // its own values are not news to it

    EXPECT_TRUE(b.synchronize());
    EXPECT_EQ(announced(b), (Strings{"1:", "0:Gig.playlist,count,"}));
    EXPECT_EQ(b.objectForKey("count"), fnd::Value(3));
    EXPECT_EQ(b.objectForKey("Gig.playlist"), (fnd::Value(fnd::Value::Dictionary{{"TypeID", 11}})));

    a.removeObjectForKey("count");
    a.synchronize();
    b.synchronize();
    EXPECT_EQ(announced(b).back(), "0:count,");
    EXPECT_TRUE(b.objectForKey("count").isNull());
    EXPECT_EQ(b.dictionaryRepresentation().size(), 1u);

    // Nothing new: nothing announced.
    b.synchronize();
    EXPECT_EQ(announced(b).size(), 3u);

    // A store opened later (a device signing in) finds everything in its initial sync.
    cloud::KeyValueStore c(account);
    c.synchronize();
    EXPECT_EQ(announced(c), Strings{"1:Gig.playlist,"});
}

TEST_F(KeyValueStoreTest, AWriteByAnotherDeviceIsNoticedWithoutASynchronize)
{
    cloud::KeyValueStore a(account), b(account);
    b.synchronize();
    a.setObject("k", "v");
    a.synchronize();
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return announced(b).size() == 2; }, 5.0));
    EXPECT_EQ(announced(b).back(), "0:k,");
}

TEST_F(KeyValueStoreTest, KeysMustFitAndTheQuotaStopsSending)
{
    cloud::KeyValueStore a(account);
    EXPECT_FALSE(a.setObject("", 1));
    EXPECT_FALSE(a.setObject(std::string(65, 'k'), 1));
    EXPECT_TRUE(a.setObject(std::string(64, 'k'), 1));
    a.synchronize();

    for (int i = 0; i < 1025; ++i) a.setObject("key" + std::to_string(i), i);
    EXPECT_FALSE(a.synchronize());
    EXPECT_EQ(announced(a).back(), "2:");
    cloud::KeyValueStore b(account);
    b.synchronize();
    EXPECT_EQ(b.dictionaryRepresentation().size(), 1u);   // nothing of the oversized batch went out
}

// What a device has seen of the account outlives its run, in a file of its
// own: a relaunch announces only what changed elsewhere in between.
TEST_F(KeyValueStoreTest, WhatADeviceHasSeenOutlivesItsRun)
{
    const std::string seen = sandbox.tmp() + "/a-seen.plist";
    // Each launch announces into a recorder of its own (a new store may take
    // the address of the one before).
    auto launch = [&](const std::string& folder, const std::string& seenFile) {
        fndtest::NotificationRecorder launchChanges(cloud::kDidChangeExternallyNotification);
        cloud::KeyValueStore device(folder, seenFile);
        device.synchronize();
        return announced(launchChanges, device);
    };
    {
        cloud::KeyValueStore a(account, seen);
        a.setObject("mine", 1);
        a.synchronize();
    }
    cloud::KeyValueStore b(account, sandbox.tmp() + "/b-seen.plist");
    b.synchronize();
    b.setObject("theirs", 2);
    b.synchronize();

    EXPECT_EQ(launch(account, seen), Strings{"1:theirs,"});
    EXPECT_EQ(launch(account, seen), Strings{"1:"});
    b.removeObjectForKey("theirs");
    b.synchronize();
    EXPECT_EQ(launch(account, seen), Strings{"1:theirs,"});
    EXPECT_EQ(launch(account, seen), Strings{"1:"});
    {
        cloud::KeyValueStore again(account, seen);
        again.synchronize();
        EXPECT_EQ(again.objectForKey("mine"), fnd::Value(1)) << "values seen before are still there";
    }

    // What was seen of one account says nothing of another, and is kept
    // apart from it.
    const std::string other = sandbox.tmp() + "/other";
    cloud::KeyValueStore otherDevice(other, sandbox.tmp() + "/c-seen.plist");
    otherDevice.setObject("elsewhere", 3);
    otherDevice.synchronize();
    EXPECT_EQ(launch(other, seen), Strings{"1:elsewhere,"});
    EXPECT_EQ(launch(account, seen), Strings{"1:"});

    // Never in the account folder, where every device would read it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(launch(account, account + "/seen.plist"), Strings{"1:mine,"});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("lies in the account folder"), std::string::npos);
    EXPECT_FALSE(fnd::FileManager::fileExists(account + "/seen.plist"));
}

// The account folder is shared: a link planted there under a record's name
// is replaced by the record, never written through.
TEST_F(KeyValueStoreTest, ALinkInTheAccountFolderIsReplacedNotFollowed)
{
    const std::string victim = sandbox.writeFile("Documents/song.mid", "the user's song");
    cloud::KeyValueStore a(account);
    a.synchronize();
    ASSERT_EQ(symlink(victim.c_str(), (account + "/k6b.plist").c_str()), 0);  // the file of key "k"
    a.setObject("k", 1);
    EXPECT_TRUE(a.synchronize());
    std::string bytes;
    ASSERT_TRUE(fnd::ReadWholeFile(victim, bytes));
    EXPECT_EQ(bytes, "the user's song");
    struct stat st{};
    ASSERT_EQ(lstat((account + "/k6b.plist").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(KeyValueStoreTest, ForeignAndDamagedFilesInTheAccountFolderAreIgnored)
{
    sandbox.writeFile("tmp/account/notes.txt", "hello");
    sandbox.writeFile("tmp/account/k6b.plist", "garbage");                // key "k", not a property list
    sandbox.writeFile("tmp/account/k6a.plist",                           // key "j", but says "k"
                      "<plist><dict><key>Key</key><string>k</string><key>Value</key><integer>1</integer></dict></plist>");
    sandbox.writeFile("tmp/account/kzz.plist", "x");
    cloud::KeyValueStore a(account);
    a.synchronize();
    EXPECT_TRUE(a.dictionaryRepresentation().empty());
}

}  // namespace
