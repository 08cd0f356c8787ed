#include "platform/cloud/KeyValueStore.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

class KeyValueStoreTest : public ::testing::Test {
protected:
    // The changes announced by `store`, as "reason:key,key".
    Strings announced(const cloud::KeyValueStore& store) const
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
