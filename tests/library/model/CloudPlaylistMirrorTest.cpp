/*
 * Checks how playlist changes travel between this device's files and a key-value store shared with
 * a second device. Two stores, local and remote, sit on one account folder: a test writes records
 * through remote, synchronizes both, and the mirror on local merges them into the playlist files
 * and the list file. In the other direction the mirror writes records, which are read back from
 * the store. The clock is the plain member now, so a test sets the time that the mirror sees,
 * while work put off to the run loop happens when virtual time is run.
 */
#include "library/CloudPlaylistMirror.h"
#include "library/PlaylistFile.h"
#include "library/PlaylistStore.h"
#include "library/RecentlyPlayed.h"

#include "platform/cloud/KeyValueStore.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/foundation/XmlLint.h"
#include "ListSettingsScope.h"
#include "support/foundation/VirtualTime.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;
using Dict = fnd::Value::Dictionary;

// Stands in for the user interface and counts how often the mirror asks for an open playlist to be
// closed.
struct CountingScreens : CloudPlaylistScreens {
    void popOpenPlaylistIfShown() override { ++pops; }
    int pops = 0;
};

// This device's playlists and store, and a second device writing records into the same account.
class CloudPlaylistMirrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This time is a global and outlives a test; a value left by an earlier one could make the
        // mirror believe that this device has just written, which holds back the screen updates.
        gLastCloudStoreTime = 0;
        CloudPlaylistMirror::setSyncEnabled(true);
        RecentlyPlayed::createPlaylistIfNotExisting();
        mirror.setup_iCloudKeyValueStore(&screens);
    }
    void TearDown() override
    {
        time.runMs(0);   // nothing of this test may reach the next one through the run loop
        // RecentlyPlayed writes through a shared mirror rather than the fixture's own, so that one
        // has to be dropped separately.
        CloudPlaylistMirror::resetShared();
    }

    std::string prefs(const std::string& name) const { return sandbox.preferences() + "/" + name; }
    void playlist(const std::string& fileName, const Strings& files) const
    {
        // Saves may still be pending, and one that finished later would overwrite the file written
        // here.
        WaitForPlaylistSaves();
        ASSERT_TRUE(fnd::WritePropertyListFile(
            prefs(fileName), Dict{{"Magic", kPlaylistMagic}, {"Files", fnd::Value::Array(files.begin(), files.end())}}));
    }
    // Replaces the whole list file without creating the playlists it names, so a test can list a
    // name that has no file.
    void list(const Strings& names) const
    {
        WaitForPlaylistSaves();
        ASSERT_TRUE(fnd::WritePropertyListFile(
            prefs("AllPlayLists.plist"),
            Dict{{"Magic", kPlaylistListMagic}, {"Files", fnd::Value::Array(names.begin(), names.end())}}));
    }
    Strings listed() const { return *ORVAllPlaylists::openStandard().fileArray(); }
    Strings songs(const std::string& fileName) const
    {
        // The marker keeps a playlist that could not be read apart from one that was read and has
        // no songs, which gives an empty list.
        ORVPlaylist p(prefs(fileName));
        return p.fileArray() ? *p.fileArray() : Strings{"<nil>"};
    }
    bool exists(const std::string& fileName) const
    {
        WaitForPlaylistSaves();
        return fnd::FileManager::fileExists(prefs(fileName));
    }

    // Builds an operation on the list of playlists (TypeID 10). The operation decides which fields
    // count: a rename uses both names, a creation the new one, a deletion the old one, and a
    // reordering the list in names. A null name leaves its key out of the record.
    static Dict listRecord(double lastUsed, int64_t operation, const Strings& names, const char* newName = nullptr,
                           const char* oldName = nullptr)
    {
        Dict record{{"TypeID", 10},
                    {"LastUsed", lastUsed},
                    {"AllPlaylistsFileName", "AllPlayLists.plist"},
                    {"AllPlaylistsSubType", operation},
                    {"AllPlaylistsData", Dict{{"Magic", kPlaylistListMagic},
                                              {"Files", fnd::Value::Array(names.begin(), names.end())}}}};
        if (newName) record["AllPlaylistsNewName"] = newName;
        if (oldName) record["AllPlaylistsOldName"] = oldName;
        return record;
    }
    // Builds the content of one playlist (TypeID 11). The file name stands inside the record,
    // apart from the key under which the record is stored.
    static Dict playlistRecord(double lastUsed, const std::string& fileName, const Strings& files)
    {
        return {{"TypeID", 11},
                {"LastUsed", lastUsed},
                {"OnePlaylistFileName", fileName},
                {"OnePlaylistData", Dict{{"Magic", kPlaylistMagic},
                                         {"Files", fnd::Value::Array(files.begin(), files.end())}}}};
    }
    // The other device writes, and this one synchronizes (the merge runs in it).
    void arrive(const std::vector<std::pair<std::string, Dict>>& records)
    {
        // The order matters: remote must first put its records into the account, or local would
        // find nothing new when it synchronizes.
        for (const auto& [key, record] : records) remote.setObject(key, record);
        remote.synchronize();
        local.synchronize();
    }

    fndtest::TemporarySandbox sandbox;
    ListSettingsScope listSettings;
    fndtest::VirtualTime time;
    // Members are initialized in the order of their declaration: the account path needs the
    // sandbox, both stores need the path, and the mirror needs the local store.
    const std::string account = sandbox.tmp() + "/account";
    cloud::KeyValueStore local{account};
    cloud::KeyValueStore remote{account};
    double now = 1000;
    // The clock is read through this at each call, so assigning now in a test takes effect at
    // once.
    CloudPlaylistMirror mirror{local, [this] { return now; }};
    CountingScreens screens;
};

TEST_F(CloudPlaylistMirrorTest, ASyncOnRecordSwitchesMirroringOnForTheRecordsAfterIt)
{
    CloudPlaylistMirror::setSyncEnabled(false);
    // The records are listed as 30, 20, 10 but take effect by LastUsed: 10 meets mirroring still
    // off and is skipped, 20 switches it on, and 30 is applied.
    arrive({{"Gig.playlist", playlistRecord(30, "Gig.playlist", {"a.mid"})},
            {"PlaylistSyncOnOff", Dict{{"TypeID", 12}, {"LastUsed", 20.0}, {"PlaylistSyncOnOff", true}}},
            {"Early.playlist", playlistRecord(10, "Early.playlist", {"b.mid"})}});
    EXPECT_TRUE(CloudPlaylistMirror::syncEnabled());
    EXPECT_EQ(songs("Gig.playlist"), Strings{"a.mid"});
    EXPECT_FALSE(exists("Early.playlist"));   // older than the switch: still off then
    EXPECT_EQ(listed(), (Strings{"Recently Played.playlist", "Gig.playlist"}));
}

TEST_F(CloudPlaylistMirrorTest, ListOperationsFromAnotherDevice)
{
    playlist("Gig.playlist", {"song.mid"});
    playlist("A.playlist", {});
    list({"Recently Played.playlist", "A.playlist", "Gig.playlist", "B.playlist"});

    // The new name takes the old one's place in the list, and the file moves with its songs. The
    // empty list inside the record does not clear the local one.
    arrive({{"APL_1", listRecord(1, kPlaylistRenamed, {}, "Show.playlist", "Gig.playlist")}});
    EXPECT_EQ(listed(), (Strings{"Recently Played.playlist", "A.playlist", "Show.playlist", "B.playlist"}));
    EXPECT_EQ(songs("Show.playlist"), Strings{"song.mid"});
    EXPECT_FALSE(exists("Gig.playlist"));

    // The names sent come first, including C.playlist, which this device did not list. Local names
    // that the record leaves out, Show and B, follow in their former order.
    arrive({{"APL_2", listRecord(2, kPlaylistsReordered, {"C.playlist", "A.playlist", "Recently Played.playlist"})}});
    EXPECT_EQ(listed(), (Strings{"C.playlist", "A.playlist", "Recently Played.playlist", "Show.playlist", "B.playlist"}));

    playlist("A.playlist", {"x.mid"});
    // Creating a name that is already listed adds no second entry, but it does empty the playlist:
    // x.mid is gone afterwards.
    arrive({{"APL_3", listRecord(3, kPlaylistCreated, {}, "A.playlist")}});
    const Strings names = listed();
    EXPECT_EQ(std::count(names.begin(), names.end(), "A.playlist"), 1);
    EXPECT_EQ(songs("A.playlist"), Strings{});

    arrive({{"APL_4", listRecord(4, kPlaylistDeleted, {}, nullptr, "Show.playlist")}});
    EXPECT_FALSE(exists("Show.playlist"));
    EXPECT_EQ(listed(), (Strings{"C.playlist", "A.playlist", "Recently Played.playlist", "B.playlist"}));

    // Renamed to its own name: the songs stay.
    arrive({{"APL_5", listRecord(5, kPlaylistRenamed, {}, "A.playlist", "A.playlist")}});
    EXPECT_EQ(songs("A.playlist"), Strings{});
    // A.playlist was already empty, so only a playlist with a song can show that the file is left
    // alone.
    playlist("B.playlist", {"keep.mid"});
    arrive({{"APL_6", listRecord(6, kPlaylistRenamed, {}, "B.playlist", "B.playlist")}});
    EXPECT_EQ(songs("B.playlist"), Strings{"keep.mid"});
}

TEST_F(CloudPlaylistMirrorTest, RecordsNamingFilesOutsideThePlaylistsChangeNothing)
{
    list({"Recently Played.playlist"});
    sandbox.writeFile("Documents/precious.mid", "x");
    const std::string settings = "org.orvanta.Orvanta.plist";
    sandbox.writeFile("Library/Preferences/" + settings, "<plist><dict/></plist>");
    // These records fail in different ways: paths that leave the preferences folder, a file there
    // that is no playlist, a wrong Magic, and a TypeID that is text. Y.playlist is the exception:
    // its own name is good, so it is taken and loses only the entry that climbs out of the music
    // folder.
    arrive({{"APL_1", listRecord(1, kPlaylistDeleted, {}, nullptr, "../../Documents/precious.mid")},
            {"APL_2", listRecord(2, kPlaylistDeleted, {}, nullptr, settings.c_str())},
            {"APL_3", listRecord(3, kPlaylistCreated, {}, "../evil.playlist")},
            {"x", playlistRecord(4, "../../Documents/x.playlist", {"a.mid"})},
            {"y", playlistRecord(5, "Y.playlist", {"../../etc/passwd", "ok.mid"})},
            {"z", Dict{{"TypeID", 11}, {"LastUsed", 6.0}, {"OnePlaylistFileName", "Z.playlist"},
                       {"OnePlaylistData", Dict{{"Magic", 1}, {"Files", fnd::Value::Array{}}}}}},
            {"w", Dict{{"TypeID", "eleven"}, {"OnePlaylistFileName", "W.playlist"}}}});
    remote.setObject("not a record", "text");
    // Here the field types are wrong: LastUsed is text and the list data is a number.
    remote.setObject("APL_bad", Dict{{"TypeID", 10}, {"LastUsed", "soon"}, {"AllPlaylistsSubType", 4},
                                     {"AllPlaylistsFileName", "AllPlayLists.plist"}, {"AllPlaylistsData", 3}});
    // A well-formed deletion, but addressed to another list file; were it applied, Recently
    // Played.playlist would be missing from the list checked at the end.
    Dict otherList = listRecord(7, kPlaylistDeleted, {}, nullptr, "Recently Played.playlist");
    otherList["AllPlaylistsFileName"] = "Other.plist";
    arrive({{"APL_7", otherList}});

    EXPECT_TRUE(fnd::FileManager::fileExists(sandbox.documents() + "/precious.mid"));
    EXPECT_TRUE(exists(settings));
    // The name ../evil.playlist, taken from Library/Preferences, would land in Library.
    EXPECT_FALSE(fnd::FileManager::fileExists(sandbox.home() + "/Library/evil.playlist"));
    EXPECT_FALSE(fnd::FileManager::fileExists(sandbox.documents() + "/x.playlist"));
    EXPECT_EQ(songs("Y.playlist"), Strings{"ok.mid"});
    EXPECT_FALSE(exists("Z.playlist"));
    EXPECT_FALSE(exists("W.playlist"));
    EXPECT_EQ(listed(), (Strings{"Recently Played.playlist", "Y.playlist"}));
}

// Names in another encoding travel in records every XML reader takes, and
// arrive in a device's playlists as the same names.
TEST_F(CloudPlaylistMirrorTest, NamesThatAreNoTextTravelAsTheirBytes)
{
    // None of these names is valid UTF-8: the bytes FF and FE never occur in it, and E9 would need
    // continuation bytes where a dot follows.
    const std::string song = "bad\xFF\xFEutf8.mid", gig = "Gig\xE9.playlist", show = "Show\xE9.playlist";
    playlist(gig, {song, "good.mid"});
    list({"Recently Played.playlist", gig});
    mirror.storeInCloud(gig, ORVPlaylist(prefs(gig)));
    mirror.storeInCloud(ORVAllPlaylists::openStandard(), kPlaylistsReordered, std::nullopt, std::nullopt);
    local.synchronize();
    const auto records = fnd::FileManager::contentsOfDirectory(account);
    ASSERT_TRUE(records);
    // One record for the playlist's content and one for the reordering, each in a file of its own.
    ASSERT_EQ(records->size(), 2u);
    for (const std::string& record : *records) EXPECT_EQ(fndtest::XmlLintComplaint(account + "/" + record), std::nullopt) << record;
    remote.synchronize();
    const fnd::Value sent = remote.objectForKey(gig);
    ASSERT_FALSE(sent.isNull()) << "the other device finds the record under the name";
    // WrittenString gives back the original bytes from the form in which the record carries the
    // name.
    EXPECT_EQ(fnd::WrittenString(*sent.find("OnePlaylistFileName")), gig);
    EXPECT_EQ(fnd::WrittenString(sent.find("OnePlaylistData")->find("Files")->asArray()->at(0)), song);

    arrive({{show, playlistRecord(1, show, {song})}});
    EXPECT_EQ(songs(show), Strings{song});
    EXPECT_EQ(listed(), (Strings{"Recently Played.playlist", gig, show}));
    WaitForPlaylistSaves();
    EXPECT_EQ(fndtest::XmlLintComplaint(prefs(show)), std::nullopt);
    EXPECT_EQ(fndtest::XmlLintComplaint(prefs("AllPlayLists.plist")), std::nullopt);
}

TEST_F(CloudPlaylistMirrorTest, ScreensFollowOnlyWhenThisDeviceHasNotWrittenForThirtySeconds)
{
    fndtest::NotificationRecorder reloads(kReloadTableViewNotification);
    playlist("Stray.playlist", {"a.mid"});   // on disk, not listed
    ORVPlaylist recent(prefs("Recently Played.playlist"));
    // Sending a record sets the time of this device's last write to 1000, from which the thirty
    // seconds count.
    mirror.storeInCloud("Recently Played.playlist", recent);
    EXPECT_EQ(gLastCloudStoreTime, 1000);

    // Ten seconds after the write the record is still merged into the files, but no screen is told
    // and the unlisted file stays.
    now = 1010;
    arrive({{"Gig.playlist", playlistRecord(1005, "Gig.playlist", {"a.mid"})}});
    time.runMs(0);
    EXPECT_EQ(songs("Gig.playlist"), Strings{"a.mid"});
    EXPECT_EQ(screens.pops, 0);
    EXPECT_EQ(reloads.count(), 0u);
    EXPECT_TRUE(exists("Stray.playlist"));

    // Now 31 seconds have passed. Besides the screen updates, the files are brought in line with
    // the list: Stray.playlist, which is not listed, is deleted, and Missing.playlist, which has
    // no file, is created empty.
    now = 1031;
    list({"Recently Played.playlist", "Gig.playlist", "Missing.playlist"});
    arrive({{"Gig.playlist", playlistRecord(1030, "Gig.playlist", {"b.mid"})}});
    EXPECT_EQ(reloads.count(), 0u);   // at the next turn of the run loop
    time.runMs(0);
    EXPECT_EQ(reloads.count(), 1u);
    EXPECT_EQ(screens.pops, 1);
    EXPECT_FALSE(exists("Stray.playlist"));
    EXPECT_EQ(songs("Missing.playlist"), Strings{});
    EXPECT_EQ(songs("Gig.playlist"), Strings{"b.mid"});
}

TEST_F(CloudPlaylistMirrorTest, AFullStoreLosesItsOlderHalfBeforeChangesAreApplied)
{
    std::vector<std::pair<std::string, Dict>> records;
    // LastUsed runs from 100 for P0 to 611 for P511, so the number in the name also gives the age.
    for (int i = 0; i < 512; ++i)
        records.push_back({"P" + std::to_string(i) + ".playlist",
                           playlistRecord(100 + i, "P" + std::to_string(i) + ".playlist", {})});
    for (const auto& [key, record] : records) remote.setObject(key, record);
    remote.synchronize();
    arrive({{"New.playlist", playlistRecord(5000, "New.playlist", {"n.mid"})}});   // the 513th
    // Half of 513, rounded down, is 256: P0 to P255 go and 257 records stay. The new one has the
    // latest time, so it survives the trim and is still merged.
    EXPECT_EQ(local.dictionaryRepresentation().size(), 257u);
    EXPECT_TRUE(local.objectForKey("P255.playlist").isNull());
    EXPECT_FALSE(local.objectForKey("P256.playlist").isNull());
    EXPECT_EQ(songs("New.playlist"), Strings{"n.mid"});

    // A quota violation only trims.
    mirror.updateCloudItems(cloud::kQuotaViolationChange, {"New.playlist"});
    // The same halving again: 257 loses 128 and keeps 129.
    EXPECT_EQ(local.dictionaryRepresentation().size(), 129u);
}

TEST_F(CloudPlaylistMirrorTest, WritersSendWholeRecordsOnlyWhileMirroringIsOn)
{
    // Neither 257 songs nor a name of 69 characters, 60 plus the nine of the extension, goes out
    // as a content record. Both are left out whole rather than cut short, so the store stays
    // empty.
    playlist("Big.playlist", Strings(257, "a.mid"));
    mirror.storeInCloud("Big.playlist", ORVPlaylist(prefs("Big.playlist")));
    const std::string longName = std::string(60, 'x') + ".playlist";
    playlist(longName, {"a.mid"});
    mirror.storeInCloud(longName, ORVPlaylist(prefs(longName)));
    EXPECT_TRUE(local.dictionaryRepresentation().empty());

    now = 12.5;
    RecentlyPlayed::addFile("Pop/song.kar", true);   // through the shared mirror of the default store
    // The shared mirror writes to the default store, so the record has to be looked up there and
    // not in local.
    cloud::KeyValueStore& shared = cloud::KeyValueStore::defaultStore();
    const fnd::Value record = shared.objectForKey("Recently Played.playlist");
    ASSERT_FALSE(record.isNull());
    EXPECT_EQ(*record.find("TypeID"), fnd::Value(11));
    EXPECT_EQ(*record.find("OnePlaylistFileName"), fnd::Value("Recently Played.playlist"));
    EXPECT_EQ(*record.find("OnePlaylistData")->find("Files"), fnd::Value(fnd::Value::Array{"Pop/song.kar"}));

    ORVAllPlaylists all = ORVAllPlaylists::openStandard();
    // The names only go into the record; nothing is renamed on this device. The key is APL_
    // followed by the clock's time, here 12.5.
    mirror.storeInCloud(all, kPlaylistRenamed, std::string("B.playlist"), std::string("A.playlist"));
    const fnd::Value op = local.objectForKey("APL_12.5");
    ASSERT_FALSE(op.isNull());
    // Compared as a bare number because other devices read this value: a changed constant would
    // show up here.
    EXPECT_EQ(*op.find("AllPlaylistsSubType"), fnd::Value(8));
    EXPECT_EQ(*op.find("AllPlaylistsNewName"), fnd::Value("B.playlist"));
    EXPECT_EQ(*op.find("AllPlaylistsOldName"), fnd::Value("A.playlist"));
    EXPECT_EQ(*op.find("AllPlaylistsData"), all.playlistDict());
    EXPECT_EQ(gLastCloudStoreTime, 12.5);

    CloudPlaylistMirror::setSyncEnabled(false);
    mirror.storeInCloud(all, kPlaylistsReordered, std::nullopt, std::nullopt);
    mirror.storeSyncOnOff(false);   // the on/off record goes out either way
    // The two are the rename from before and the on/off record; the reordering sent while
    // mirroring was off added nothing.
    EXPECT_EQ(local.dictionaryRepresentation().size(), 2u);
    EXPECT_EQ(*local.objectForKey("PlaylistSyncOnOff").find("PlaylistSyncOnOff"), fnd::Value(false));
}

}  // namespace
