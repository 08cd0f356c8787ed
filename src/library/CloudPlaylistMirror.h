#pragma once
// Playlists follow the other devices of the account through the cloud
// key-value store while "CloudSyncPlaylists" is on. This device writes one
// record per playlist change (the whole playlist, under its file name) and
// one per change of the playlist list (the whole list and the operation);
// records that arrive from other devices are replayed, oldest first, into
// the playlist files of Library/Preferences.
//
// Everything arriving is checked before it touches a file: only playlist
// file names (one component, extension "playlist") and the list file
// "AllPlayLists.plist" are ever written, moved or removed.

#include "platform/foundation/ObserverList.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cloud {
class KeyValueStore;
}
class ORVPlaylist;
class ORVAllPlaylists;

inline constexpr const char* kReloadTableViewNotification = "ReloadTableView";

// The "LastUsed" of the last playlist or list record this device wrote; 0 at launch.
extern double gLastCloudStoreTime;

enum AllPlaylistsSubType : int64_t {
    kPlaylistCreated = 1,
    kPlaylistDeleted = 2,
    kPlaylistsReordered = 4,
    kPlaylistRenamed = 8,
};

// What the mirroring asks of the screens once remote changes were applied.
class CloudPlaylistScreens {
public:
    virtual ~CloudPlaylistScreens() = default;
    // When the Playlists tab shows one open playlist, go back to the list (animated).
    virtual void popOpenPlaylistIfShown() {}
};

// Seconds since 1 January 2001 by the wall clock, the records' time base.
double SecondsSinceReferenceDate();

class CloudPlaylistMirror {
public:
    static constexpr size_t kMaxSongs = 256;
    static constexpr size_t kMaxKeyBytes = 64;
    static constexpr size_t kMaxRecords = 512;
    // Within this many seconds of this device's own write, applied changes do not disturb the screens.
    static constexpr double kOwnWriteQuietSeconds = 30;

    explicit CloudPlaylistMirror(cloud::KeyValueStore& store,
                                 std::function<double()> now = SecondsSinceReferenceDate);
    // The mirror of the default store, made at first use on the main thread.
    static CloudPlaylistMirror& shared();
    static void resetShared();

    // The "CloudSyncPlaylists" setting.
    static bool syncEnabled();
    static void setSyncEnabled(bool on);

    // A playlist's whole content under its file name ("Gig.playlist").
    void storeInCloud(const std::string& fileName, const ORVPlaylist& playlist);
    // A list operation with the whole list after it.
    void storeInCloud(const ORVAllPlaylists& list, AllPlaylistsSubType operation,
                      const std::optional<std::string>& newFileName, const std::optional<std::string>& oldFileName);
    // Written whenever the setting changes, on or off.
    void storeSyncOnOff(bool on);

    // Observes the store's external changes and synchronizes once.
    void setup_iCloudKeyValueStore(CloudPlaylistScreens* screens);
    void updateCloudItems(int64_t reason, const std::vector<std::string>& changedKeys);
    // Removes the older half of the store's records.
    void private_EraseOldestKeys();

    static void handleKVSOnePlaylist(const fnd::Value::Dictionary& record);
    static void handleKVSAllPlaylists(const fnd::Value::Dictionary& record);
    static void removePlaylistsNotInAllPlaylistsFile();
    static void createMissingPlaylists();

private:
    void store(const std::string& key, fnd::Value::Dictionary record);
    double lastUsedOf(const std::string& key) const;

    cloud::KeyValueStore& mStore;
    std::function<double()> mNow;
    CloudPlaylistScreens* mScreens = nullptr;
    fnd::ObserverToken mStoreObserver;
};

// The writer every playlist change goes through (Recently Played, the playlist screens).
void StorePlaylistInCloud(const std::string& fileName, const ORVPlaylist& playlist);
