// Playlist mirroring across launches: the store tells this device only of
// the changes made elsewhere since it last saw them, so a relaunch replays
// nothing this device wrote or already took, and a change by another
// device arrives exactly once.

#include "library/CloudPlaylistMirror.h"
#include "library/PlaylistFile.h"
#include "library/PlaylistStore.h"
#include "library/RecentlyPlayed.h"

#include "platform/cloud/KeyValueStore.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/foundation/VirtualTime.h"
#include "ListSettingsScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Strings = std::vector<std::string>;
using Dict = fnd::Value::Dictionary;

class CloudRelaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CloudPlaylistMirror::setSyncEnabled(true);
        RecentlyPlayed::createPlaylistIfNotExisting();
        launch();
    }
    void TearDown() override
    {
        quit();
        time.runMs(0);
        CloudPlaylistMirror::resetShared();
    }

    // This device starts as the program does: its store, then the mirror,
    // which synchronizes once and merges what that reports.
    void launch()
    {
        gLastCloudStoreTime = 0;
        store = std::make_unique<cloud::KeyValueStore>(account, sandbox.home() + "/Library/KeyValueStoreSeen.plist");
        mirror = std::make_unique<CloudPlaylistMirror>(*store, [this] { return now; });
        mirror->setup_iCloudKeyValueStore(nullptr);
        time.runMs(0);
    }
    void quit()
    {
        mirror.reset();
        store.reset();
    }
    void relaunch()
    {
        quit();
        now += 3600;
        launch();
    }

    std::string prefs(const std::string& name) const { return sandbox.preferences() + "/" + name; }
    void playlist(const std::string& fileName, const Strings& files) const
    {
        WaitForPlaylistSaves();
        ASSERT_TRUE(fnd::WritePropertyListFile(
            prefs(fileName), Dict{{"Magic", kPlaylistMagic}, {"Files", fnd::Value::Array(files.begin(), files.end())}}));
    }
    Strings listed() const { return *ORVAllPlaylists::openStandard().fileArray(); }
    Strings songs(const std::string& fileName) const
    {
        ORVPlaylist p(prefs(fileName));
        return p.fileArray() ? *p.fileArray() : Strings{"<nil>"};
    }
    // A playlist made on this device, as the list screen makes it: the file,
    // its entry, the "new" record and its content record.
    void make(const std::string& fileName, const Strings& files)
    {
        playlist(fileName, files);
        ORVAllPlaylists list = ORVAllPlaylists::openStandard();
        list.addNewPlaylist(fileName);
        list.save();
        now += 1;
        mirror->storeInCloud(list, kPlaylistCreated, fileName, std::nullopt);
        now += 1;
        mirror->storeInCloud(fileName, ORVPlaylist(prefs(fileName)));
    }

    fndtest::TemporarySandbox sandbox;
    ListSettingsScope listSettings;
    fndtest::VirtualTime time;
    const std::string account = sandbox.tmp() + "/account";
    double now = 1000;
    std::unique_ptr<cloud::KeyValueStore> store;
    std::unique_ptr<CloudPlaylistMirror> mirror;
};

TEST_F(CloudRelaunchTest, RelaunchesWithNoChangeElsewhereChangeNothing)
{
    Strings many;
    for (int i = 0; i < 300; ++i) many.push_back("song" + std::to_string(i) + ".mid");
    const std::string longName = std::string(70, 'L') + ".playlist";
    make("Big.playlist", many);  // too many songs for its content record; its "new" record goes out
    make(longName, {"a.mid", "b.mid"});  // a name too long for its own record
    make("Gig.playlist", {"c.mid"});
    ASSERT_TRUE(fnd::FileManager::moveItem(prefs("Gig.playlist"), prefs("Show.playlist")));
    {
        ORVAllPlaylists list = ORVAllPlaylists::openStandard();
        std::replace(list.fileArray()->begin(), list.fileArray()->end(), std::string("Gig.playlist"),
                     std::string("Show.playlist"));
        list.save();
        now += 1;
        mirror->storeInCloud(list, kPlaylistRenamed, std::string("Show.playlist"), std::string("Gig.playlist"));
    }
    playlist("Stray.playlist", {"d.mid"});  // on disk, in no list: nothing asks to delete it
    const Strings before = listed();
    ASSERT_EQ(before, (Strings{"Recently Played.playlist", "Big.playlist", longName, "Show.playlist"}));

    for (int launch = 0; launch < 3; ++launch) {
        SCOPED_TRACE("relaunch " + std::to_string(launch + 1));
        relaunch();
        EXPECT_EQ(listed(), before);
        EXPECT_EQ(songs("Big.playlist"), many);
        EXPECT_EQ(songs(longName), (Strings{"a.mid", "b.mid"}));
        EXPECT_EQ(songs("Show.playlist"), Strings{"c.mid"});
        EXPECT_EQ(songs("Stray.playlist"), Strings{"d.mid"});
    }
}

TEST_F(CloudRelaunchTest, AChangeByAnotherDeviceArrivesExactlyOnce)
{
    cloud::KeyValueStore other(account, sandbox.tmp() + "/other-device-seen.plist");
    other.synchronize();
    // Written elsewhere while this device is not running.
    quit();
    other.setObject("Gig.playlist", Dict{{"TypeID", 11},
                                         {"LastUsed", 5000.0},
                                         {"OnePlaylistFileName", "Gig.playlist"},
                                         {"OnePlaylistData", Dict{{"Magic", kPlaylistMagic},
                                                                  {"Files", fnd::Value::Array{"remote.mid"}}}}});
    other.synchronize();
    now += 3600;
    launch();
    EXPECT_EQ(songs("Gig.playlist"), Strings{"remote.mid"});
    EXPECT_EQ(listed(), (Strings{"Recently Played.playlist", "Gig.playlist"}));

    // Changed here afterwards (without mirroring), then relaunched: the
    // other device's record is not taken again.
    playlist("Gig.playlist", {"local.mid"});
    relaunch();
    relaunch();
    EXPECT_EQ(songs("Gig.playlist"), Strings{"local.mid"});

    // The two stores keep what they have seen apart, and outside the account folder.
    const auto names = fnd::FileManager::contentsOfDirectory(account);
    ASSERT_TRUE(names);
    for (const auto& name : *names) EXPECT_EQ(name.rfind("k", 0), 0u) << name << " is no record";
}

}  // namespace
