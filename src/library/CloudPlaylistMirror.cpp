/*
 * Keeps playlists alike across devices by writing timestamped records to a key-value store and
 * applying the ones that arrive. A playlist's contents travel under its file name, a list
 * operation under a key made from its time, and the sync switch under a fixed key. Changed keys
 * reach updateCloudItems through the store's notification and are applied oldest first to the
 * files in Preferences. The list file then decides which playlist files are removed or made.
 * gLastCloudStoreTime links both directions: soon after a store of our own, records are still
 * applied, but the screens and that clean-up are left alone.
 */
#include "library/CloudPlaylistMirror.h"

#include "engine/EngineSettings.h"
#include "library/LibraryPaths.h"
#include "library/PlaylistFile.h"
#include "library/PlaylistStore.h"
#include "platform/cloud/KeyValueStore.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "shell/AppSettings.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>

// Seconds since 2001-01-01, as SecondsSinceReferenceDate counts them; 0 until the first store of
// this run.
double gLastCloudStoreTime = 0;

namespace {

constexpr int64_t kAllPlaylistsRecord = 10;
constexpr int64_t kOnePlaylistRecord = 11;
constexpr int64_t kPlaylistSyncRecord = 12;
constexpr const char* kSyncRecordKey = "PlaylistSyncOnOff";
// Seconds from 1970-01-01 to the records' reference date 2001-01-01.
constexpr double kReferenceDateOffset = 978307200.0;

std::unique_ptr<CloudPlaylistMirror>& SharedSlot()
{
    static std::unique_ptr<CloudPlaylistMirror> mirror;
    return mirror;
}

// Sent with each list record and demanded of each received one, so both directions must build it
// the same way.
std::string ListFileName() { return std::string(kPlaylistListName) + ".plist"; }

std::string PreferencesFile(const std::string& fileName) { return fnd::Sandbox::preferencesPath() + "/" + fileName; }

// The number's shortest text that reads back as the same number.
std::string NumberText(double value)
{
    char buffer[32];
    // The shortest form of a double takes at most 24 characters, so the buffer is large enough and
    // the error code needs no test. No terminating zero is written, hence the length from
    // result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Names that are no text (files named in another encoding) travel as their bytes.
std::optional<std::string> StringField(const fnd::Value::Dictionary& record, const char* key)
{
    auto it = record.find(key);
    return it == record.end() ? std::nullopt : fnd::WrittenString(it->second);
}

// Received names become paths in Preferences, so an invalid one is treated as absent and its
// record's operation is skipped.
std::optional<std::string> PlaylistNameField(const fnd::Value::Dictionary& record, const char* key)
{
    const std::optional<std::string> name = StringField(record, key);
    if (!name || !IsValidPlaylistFileName(*name)) return std::nullopt;
    return *name;
}

std::optional<int64_t> IntegerField(const fnd::Value::Dictionary& record, const char* key)
{
    auto it = record.find(key);
    // Booleans are let through beside numbers because storeSyncOnOff writes its switch as one.
    if (it == record.end() || !(it->second.isNumber() || it->second.asBool())) return std::nullopt;
    return it->second.toInteger();
}

// A received playlist as this device would have written it: the right magic
// and only the entries that are safe Documents paths.
std::optional<fnd::Value> CleanPlaylistData(const fnd::Value::Dictionary& record)
{
    auto data = record.find("OnePlaylistData");
    if (data == record.end() || !data->second.asDictionary()) return std::nullopt;
    const auto& dict = *data->second.asDictionary();
    auto magic = IntegerField(dict, "Magic");
    auto files = dict.find("Files");
    // An absent magic is an empty optional, which is unequal to the constant, so it is refused
    // like a wrong one.
    if (magic != kPlaylistMagic || files == dict.end() || !files->second.asArray()) return std::nullopt;
    fnd::Value::Array entries;
    for (const auto& entry : *files->second.asArray())
        if (auto name = fnd::WrittenString(entry); name && IsSafeDocumentsRelativePath(*name)) entries.emplace_back(*name);
    // Built anew from the two known keys, so anything else in the received dictionary is dropped.
    // An empty "Files" array is valid and gives an empty playlist.
    return fnd::Value::Dictionary{{"Magic", kPlaylistMagic}, {"Files", std::move(entries)}};
}

// A file that is not there is no error. A failed removal is only logged, and the callers carry on.
void RemoveFileIfPresent(const std::string& path)
{
    fnd::FileError error;
    if (PlaylistFileExistsAt(path) && !RemovePlaylistFile(path, &error)) std::fprintf(stderr, "%s\n", error.message.c_str());
}

}  // namespace

double SecondsSinceReferenceDate()
{
    using namespace std::chrono;
    // The system clock counts from 1970, so a Unix time of 978307260 gives 60.
    return duration<double>(system_clock::now().time_since_epoch()).count() - kReferenceDateOffset;
}

CloudPlaylistMirror::CloudPlaylistMirror(cloud::KeyValueStore& store, std::function<double()> now)
    : mStore(store), mNow(std::move(now))
{
}

CloudPlaylistMirror& CloudPlaylistMirror::shared()
{
    auto& mirror = SharedSlot();
    if (!mirror) mirror = std::make_unique<CloudPlaylistMirror>(cloud::KeyValueStore::defaultStore());
    return *mirror;
}

void CloudPlaylistMirror::resetShared()
{
    // The mirror holds a reference to the default store, so it has to go before the store does.
    SharedSlot().reset();
    cloud::KeyValueStore::resetDefaultStore();
}

// The setting lives in memory like every other; the settings store saves it.
// Writing the defaults here instead would be overwritten by that save.
bool CloudPlaylistMirror::syncEnabled()
{
    return gCloudSyncPlaylists;
}

void CloudPlaylistMirror::setSyncEnabled(bool on)
{
    // Sends no record: updateCloudItems calls this for a received switch, which would otherwise be
    // sent straight back. storeSyncOnOff does the sending.
    if (gCloudSyncPlaylists == on) return;
    gCloudSyncPlaylists = on;
    NoteSettingsChanged();
}

void CloudPlaylistMirror::store(const std::string& key, fnd::Value::Dictionary record)
{
    // The limit is in bytes, not characters. A refused key or value ends here without a message,
    // and nothing is synchronized.
    if (key.size() > kMaxKeyBytes || !mStore.setObject(key, std::move(record))) return;
    mStore.synchronize();
}

void CloudPlaylistMirror::storeInCloud(const std::string& fileName, const ORVPlaylist& playlist)
{
    if (!syncEnabled()) return;
    const auto* files = playlist.fileArray();
    // A playlist too large or a name too long for the store is not sent at all, and the time of
    // the last store stays as it was.
    if (!files || files->size() > kMaxSongs || fileName.size() > kMaxKeyBytes) return;
    // One reading serves twice: as the record's age when others sort it, and as the start of the
    // quiet period in updateCloudItems.
    gLastCloudStoreTime = mNow();
    // The file name is the key, so a playlist's newer contents replace its older record.
    store(fileName, {{"TypeID", kOnePlaylistRecord},
                     {"LastUsed", gLastCloudStoreTime},
                     {"OnePlaylistData", playlist.playlistDict()},
                     {"OnePlaylistFileName", fileName}});
}

void CloudPlaylistMirror::storeInCloud(const ORVAllPlaylists& list, AllPlaylistsSubType operation,
                                       const std::optional<std::string>& newFileName,
                                       const std::optional<std::string>& oldFileName)
{
    if (!syncEnabled()) return;
    gLastCloudStoreTime = mNow();
    fnd::Value::Dictionary record{{"TypeID", kAllPlaylistsRecord},
                                  {"LastUsed", gLastCloudStoreTime},
                                  {"AllPlaylistsData", list.playlistDict()},
                                  {"AllPlaylistsFileName", ListFileName()},
                                  {"AllPlaylistsSubType", static_cast<int64_t>(operation)}};
    if (newFileName) record["AllPlaylistsNewName"] = *newFileName;
    if (oldFileName) record["AllPlaylistsOldName"] = *oldFileName;
    // The time makes the key, so 5.25 gives "APL_5.25" and a later operation does not replace an
    // earlier one that other devices may still have to apply.
    store("APL_" + NumberText(gLastCloudStoreTime), std::move(record));
}

void CloudPlaylistMirror::storeSyncOnOff(bool on)
{
    // Does not ask syncEnabled(), since turning sync off must reach the other devices too.
    store(kSyncRecordKey, {{"TypeID", kPlaylistSyncRecord}, {"LastUsed", mNow()}, {kSyncRecordKey, on}});
}

void CloudPlaylistMirror::setup_iCloudKeyValueStore(CloudPlaylistScreens* screens)
{
    mScreens = screens;
    // Observing starts before the synchronize() below, so changes that call brings in find a
    // listener. The screens pointer is not owned and must stay valid while it is set here.
    mStoreObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        cloud::kDidChangeExternallyNotification, &mStore, [this](const fnd::Notification& notification) {
            const fnd::Value* reason = notification.userInfo.find(cloud::kChangeReasonKey);
            const fnd::Value* keys = notification.userInfo.find(cloud::kChangedKeysKey);
            std::vector<std::string> changed;
            if (keys && keys->asArray())
                for (const auto& key : *keys->asArray())
                    if (key.asString()) changed.push_back(*key.asString());
            // A missing reason is passed as -1, and keys that are not strings have been left out.
            updateCloudItems(reason ? reason->toInteger(-1) : -1, changed);
        });
    mStore.synchronize();
}

double CloudPlaylistMirror::lastUsedOf(const std::string& key) const
{
    const fnd::Value record = mStore.objectForKey(key);
    const fnd::Value* lastUsed = record.find("LastUsed");
    // A record that is gone or has no numeric time counts as 0, which makes it the oldest in both
    // sorts.
    return lastUsed && lastUsed->isNumber() ? lastUsed->toReal() : 0;
}

void CloudPlaylistMirror::updateCloudItems(int64_t reason, const std::vector<std::string>& changedKeys)
{
    // The store is over its limit: old records are dropped to make room, and no record is applied.
    if (reason == cloud::kQuotaViolationChange) {
        private_EraseOldestKeys();
        return;
    }
    if (mStore.dictionaryRepresentation().size() > kMaxRecords) private_EraseOldestKeys();

    // Later operations build on earlier ones, so records run by time and not in the order of the
    // keys: times 30, 10, 20 are applied as 10, 20, 30. The stable sort keeps equal times in the
    // order received.
    std::vector<std::pair<double, std::string>> ordered;
    for (const auto& key : changedKeys) ordered.emplace_back(lastUsedOf(key), key);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    bool playlistsChanged = false;
    for (const auto& [lastUsed, key] : ordered) {
        const fnd::Value value = mStore.objectForKey(key);
        const auto* record = value.asDictionary();
        if (!record) continue;
        auto type = IntegerField(*record, "TypeID");
        if (!type) continue;
        if (*type == kPlaylistSyncRecord) {
            // Takes effect at once, so the later records of this same batch are applied or skipped
            // by the new setting.
            if (auto on = IntegerField(*record, kSyncRecordKey)) setSyncEnabled(*on != 0);
        } else if (syncEnabled() && *type == kOnePlaylistRecord) {
            handleKVSOnePlaylist(*record);
            playlistsChanged = true;
        } else if (syncEnabled() && *type == kAllPlaylistsRecord) {
            handleKVSAllPlaylists(*record);
            playlistsChanged = true;
        }
    }
    // The files have been changed by now; only the refresh and clean-up are skipped when this
    // device stored something a moment ago, so a user at work is not thrown out of an open
    // playlist.
    if (!playlistsChanged || mNow() - gLastCloudStoreTime <= kOwnWriteQuietSeconds) return;
    if (mScreens) mScreens->popOpenPlaylistIfShown();
    // Put off to a later turn of the main run loop, so that a call made on that loop finishes the
    // two file passes below before the rows are read again.
    fnd::RunLoop::main().performAfter(0, [] {
        fnd::NotificationCenter::defaultCenter().post(kReloadTableViewNotification);
    });
    removePlaylistsNotInAllPlaylistsFile();
    createMissingPlaylists();
}

void CloudPlaylistMirror::private_EraseOldestKeys()
{
    std::vector<std::pair<double, std::string>> pairs;
    for (const auto& [key, value] : mStore.dictionaryRepresentation()) pairs.emplace_back(lastUsedOf(key), key);
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Half of the records go, rounded down: 5 lose their 2 oldest, and a single one is kept.
    const size_t count = pairs.size() / 2;
    for (size_t i = 0; i < count; ++i) mStore.removeObjectForKey(pairs[i].second);
    if (count) mStore.synchronize();
}

void CloudPlaylistMirror::handleKVSOnePlaylist(const fnd::Value::Dictionary& record)
{
    auto fileName = PlaylistNameField(record, "OnePlaylistFileName");
    auto data = CleanPlaylistData(record);
    if (!fileName || !data) return;
    // The contents are replaced as a whole, not merged with the local songs. The name is then
    // listed if it is new, or the clean-up would remove the file as unlisted.
    SavePlaylistFile(PreferencesFile(*fileName), *data);
    ORVAllPlaylists list = ORVAllPlaylists::openStandard();
    auto& names = *list.fileArray();
    if (std::find(names.begin(), names.end(), *fileName) == names.end()) names.push_back(*fileName);
    list.save();
}

void CloudPlaylistMirror::handleKVSAllPlaylists(const fnd::Value::Dictionary& record)
{
    // Only the one list file is ever named; anything else is not ours to touch.
    const std::optional<std::string> listName = StringField(record, "AllPlaylistsFileName");
    if (!listName || *listName != ListFileName()) return;
    ORVAllPlaylists list = ORVAllPlaylists::openStandard();
    auto& names = *list.fileArray();
    const auto newName = PlaylistNameField(record, "AllPlaylistsNewName");
    const auto oldName = PlaylistNameField(record, "AllPlaylistsOldName");
    // Looks in names as it stands at each call, which the reordering below relies on after
    // clearing it.
    auto listed = [&](const std::string& name) { return std::find(names.begin(), names.end(), name); };

    switch (IntegerField(record, "AllPlaylistsSubType").value_or(0)) {
    case kPlaylistDeleted:
        if (!oldName) break;
        RemoveFileIfPresent(PreferencesFile(*oldName));
        std::erase(names, *oldName);
        break;
    case kPlaylistCreated:
        if (!newName) break;
        // The playlist starts empty even if a file of that name exists here; its songs come in a
        // separate playlist record with a later time.
        RemoveFileIfPresent(PreferencesFile(*newName));
        WriteEmptyPlaylistFile(PreferencesFile(*newName), kPlaylistMagic);
        if (listed(*newName) == names.end()) names.push_back(*newName);
        break;
    case kPlaylistRenamed: {
        if (!newName || !oldName) break;
        // Renamed to itself: removing "the new name" first would lose the playlist.
        if (*newName != *oldName) {
            RemoveFileIfPresent(PreferencesFile(*newName));
            // When the old file is missing or cannot be moved, an empty one is made, so the new
            // name still has a file.
            if (!MovePlaylistFile(PreferencesFile(*oldName), PreferencesFile(*newName)))
                WriteEmptyPlaylistFile(PreferencesFile(*newName), kPlaylistMagic);
        }
        auto old = listed(*oldName);
        // The entry is replaced in place to keep its position. A name this device did not list is
        // added at the end.
        if (old != names.end())
            *old = *newName;
        else
            names.push_back(*newName);
        break;
    }
    case kPlaylistsReordered: {
        std::vector<std::string> merged;
        auto data = record.find("AllPlaylistsData");
        const fnd::Value* remote = data == record.end() ? nullptr : data->second.find("Files");
        if (remote && remote->asArray())
            for (const auto& entry : *remote->asArray())
                if (auto name = fnd::WrittenString(entry); name && IsValidPlaylistFileName(*name)) merged.push_back(*name);
        // The sender's order leads, and local names it lacks follow. Remote [B, A] with local [A,
        // B, C] gives [B, A, A, B, C], and keeping the first of each leaves [B, A, C].
        merged.insert(merged.end(), names.begin(), names.end());
        names.clear();
        for (auto& name : merged)
            if (listed(name) == names.end()) names.push_back(std::move(name));
        break;
    }
    default:
        break;
    }
    // Also reached when an operation was skipped for lack of a valid name; the list is then
    // written back unchanged.
    list.save();
}

void CloudPlaylistMirror::removePlaylistsNotInAllPlaylistsFile()
{
    const ORVAllPlaylists list = ORVAllPlaylists::openStandard();
    const auto& names = *list.fileArray();
    auto files = fnd::FileManager::contentsOfDirectory(fnd::Sandbox::preferencesPath());
    if (!files) return;
    for (const auto& file : *files) {
        // Preferences holds other files as well, so only those with the playlist extension are
        // considered. A folder with such a name is kept.
        if (fnd::PathExtension(file) != ORVPlaylist::getPathExtension()) continue;
        if (std::find(names.begin(), names.end(), file) != names.end()) continue;
        const std::string path = PreferencesFile(file);
        if (!fnd::FileManager::isDirectory(path)) RemoveFileIfPresent(path);
    }
}

// A list record can name playlists whose contents have not arrived. An empty file keeps such a row
// from showing as missing until its own record replaces it.
void CloudPlaylistMirror::createMissingPlaylists()
{
    const ORVAllPlaylists list = ORVAllPlaylists::openStandard();
    for (const auto& name : *list.fileArray())
        if (!PlaylistFileExistsAt(PreferencesFile(name)))
            WriteEmptyPlaylistFile(PreferencesFile(name), kPlaylistMagic);
}

void StorePlaylistInCloud(const std::string& fileName, const ORVPlaylist& playlist)
{
    if (CloudPlaylistMirror::syncEnabled()) CloudPlaylistMirror::shared().storeInCloud(fileName, playlist);
}
