#pragma once
// A key-value store shared by the devices of one account. Each device keeps
// its values in memory; synchronize() writes the values this device changed
// into the account folder (one property-list file per key, replaced
// atomically) and takes the values other devices wrote there. Changes that
// came from elsewhere are announced with kDidChangeExternallyNotification on
// the thread that synchronized. The folder is also watched, so a write by
// another device is taken without waiting for the next synchronize().
//
// Only changes made elsewhere since this device last saw them are announced,
// also across launches: what this device has seen of each key (a digest of
// the key's file as it last wrote or read it) is kept in a file of this
// device's own (never in the shared account folder), replaced atomically.
//
// The account folder is $ORVANTA_CLOUD_DIR when set, else
// Library/KeyValueStore in the sandbox: no account, token or secret is
// involved. The default store keeps what it has seen in
// Library/KeyValueStoreSeen.plist.

#include "platform/foundation/Value.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fnd {
class DirectoryWatcher;
}

namespace cloud {

// object: the store; userInfo: {kChangeReasonKey: integer, kChangedKeysKey: array of strings}.
inline constexpr const char* kDidChangeExternallyNotification = "KeyValueStoreDidChangeExternallyNotification";
inline constexpr const char* kChangeReasonKey = "ChangeReason";
inline constexpr const char* kChangedKeysKey = "ChangedKeys";

enum ChangeReason : int64_t {
    kServerChange = 0,
    kInitialSyncChange = 1,
    kQuotaViolationChange = 2,
    kAccountChange = 3,
};

class KeyValueStore {
public:
    static constexpr size_t kMaxKeyBytes = 64;
    static constexpr size_t kMaxKeys = 1024;
    static constexpr size_t kQuotaBytes = 1024 * 1024;

    // The store of the account folder above, made at first use on the main thread.
    static KeyValueStore& defaultStore();
    // Drops the default store (tests give each sandbox its own).
    static void resetDefaultStore();

    // `seenFile`: where this device keeps what it has seen of the account
    // folder; empty for a store that remembers nothing beyond its run (a
    // device signing in for the first time every time).
    explicit KeyValueStore(std::string accountFolder, std::string seenFile = "");
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Null when the key holds nothing.
    fnd::Value objectForKey(const std::string& key) const;
    // False, and nothing stored, for an empty key or one longer than kMaxKeyBytes in UTF-8.
    bool setObject(const std::string& key, fnd::Value value);
    void removeObjectForKey(const std::string& key);
    const std::map<std::string, fnd::Value>& dictionaryRepresentation() const { return mValues; }

    // False when the account folder cannot be written, or when this device's
    // values exceed the quota (then a quota-violation change is announced and nothing is sent).
    bool synchronize();
    const std::string& accountFolder() const { return mFolder; }

private:
    void pull(bool initial);
    bool push();
    bool overQuota() const;
    std::string fileForKey(const std::string& key) const;
    void announce(ChangeReason reason, const std::vector<std::string>& keys);
    void loadSeen();
    void saveSeen();

    const std::string mFolder;
    std::string mSeenFile;
    std::map<std::string, fnd::Value> mValues;
    // A digest of each key's file as this device last wrote or read it, to
    // tell others' writes apart; kept in mSeenFile.
    std::map<std::string, std::string> mSeen;
    std::set<std::string> mPending;
    std::unique_ptr<fnd::DirectoryWatcher> mWatcher;
    bool mbPulledOnce = false;
};

}  // namespace cloud
