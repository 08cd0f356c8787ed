/*
 * Mirrors an in-memory map to a folder holding one file per key. Setters touch the map and mark
 * the key in mPending; push() turns those marks into file writes or removals, and pull() reads the
 * folder back. mSeen ties the two together: push() records the digest of what it wrote, so pull()
 * can tell a foreign change from an echo of this device's own. Pulls start from synchronize() or
 * from the folder watcher, and both end in announce() when there is something to report. There is
 * no locking over this shared state.
 */
#include "platform/cloud/KeyValueStore.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/DirectoryWatcher.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

#include <cstdio>
#include <cstdlib>

namespace cloud {
namespace {

constexpr const char* kFilePrefix = "k";
constexpr const char* kFileExtension = ".plist";

std::unique_ptr<KeyValueStore>& DefaultStoreSlot()
{
    static std::unique_ptr<KeyValueStore> store;
    return store;
}

// Two lowercase digits per byte, so a key holding "/" or other awkward characters still gives a
// valid file name: "a/b" becomes "612f62". The unsigned char in the loop keeps bytes above 127
// from giving a negative index.
std::string HexOf(const std::string& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// The key back from its hex form, or nothing.
std::optional<std::string> KeyOfHex(const std::string& hex)
{
    if (hex.size() % 2 || hex.size() / 2 > KeyValueStore::kMaxKeyBytes) return std::nullopt;
    std::string key;
    for (size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = hex.substr(i, 2);
        long byte = std::strtol(pair.c_str(), &end, 16);
        // strtol stops at the first character that is no hex digit, so "6g" leaves `end` one short
        // and the name is refused.
        if (end != pair.c_str() + 2) return std::nullopt;
        key += static_cast<char>(byte);
    }
    return key;
}

// The key of a file name this store wrote ("k<hex>.plist"), or nothing.
std::optional<std::string> KeyOfFileName(const std::string& name)
{
    const std::string extension = kFileExtension;
    // The size test demands at least one character between prefix and extension, which also keeps
    // the two from overlapping and the substr length below from wrapping around. "k61.plist"
    // yields "61", the key "a".
    if (name.size() <= 1 + extension.size() || name.rfind(kFilePrefix, 0) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return std::nullopt;
    return KeyOfHex(name.substr(1, name.size() - 1 - extension.size()));
}

std::string AccountFolder()
{
    const char* folder = std::getenv("ORVANTA_CLOUD_DIR");
    if (folder && *folder) return folder;
    return fnd::Sandbox::libraryPath() + "/KeyValueStore";
}

// A record file's version as this device knows it: a 64-bit digest of its
// bytes (FNV-1a), so that what it has seen of each key stays small.
std::string DigestOf(const std::string& bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A comparison of text alone. The separator check keeps "/a/bc" from counting as inside "/a/b".
bool IsInside(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

}  // namespace

KeyValueStore& KeyValueStore::defaultStore()
{
    auto& store = DefaultStoreSlot();
    if (!store) store = std::make_unique<KeyValueStore>(AccountFolder(), fnd::Sandbox::libraryPath() + "/KeyValueStoreSeen.plist");
    return *store;
}

// References handed out by defaultStore() dangle after this; the next call there builds a new
// store and works out the folder afresh.
void KeyValueStore::resetDefaultStore()
{
    DefaultStoreSlot().reset();
}

KeyValueStore::KeyValueStore(std::string accountFolder, std::string seenFile)
    : mFolder(std::move(accountFolder)), mSeenFile(std::move(seenFile))
{
    fnd::FileError error;
    if (!fnd::FileManager::createDirectory(mFolder, true, &error))
        std::fprintf(stderr, "KeyValueStore: %s\n", error.message.c_str());
    if (IsInside(mSeenFile, mFolder)) {
        // Every device would read it there: what one device has seen is its own.
        std::fprintf(stderr, "KeyValueStore: %s lies in the account folder; nothing seen is kept\n", mSeenFile.c_str());
        // Has to precede loadSeen(): an empty path turns both loadSeen() and saveSeen() into
        // no-ops.
        mSeenFile.clear();
    }
    loadSeen();
    // A store made on another thread gets no watcher and takes foreign changes only in
    // synchronize().
    if (fnd::RunLoop::isMainThread())
        mWatcher = std::make_unique<fnd::DirectoryWatcher>(mFolder, [this] { pull(false); });
}

// Defined here because the header only forward-declares DirectoryWatcher, and unique_ptr needs the
// complete type to delete it.
KeyValueStore::~KeyValueStore() = default;

fnd::Value KeyValueStore::objectForKey(const std::string& key) const
{
    auto it = mValues.find(key);
    return it == mValues.end() ? fnd::Value() : it->second;
}

bool KeyValueStore::setObject(const std::string& key, fnd::Value value)
{
    if (key.empty() || key.size() > kMaxKeyBytes) return false;
    if (value.isNull()) {
        removeObjectForKey(key);
        return true;
    }
    mValues[key] = std::move(value);
    mPending.insert(key);
    return true;
}

void KeyValueStore::removeObjectForKey(const std::string& key)
{
    if (mValues.erase(key)) mPending.insert(key);
}

std::string KeyValueStore::fileForKey(const std::string& key) const
{
    return mFolder + "/" + kFilePrefix + HexOf(key) + kFileExtension;
}

bool KeyValueStore::overQuota() const
{
    // Counting comes first because the size check has to serialize every value.
    if (mValues.size() > kMaxKeys) return true;
    size_t bytes = 0;
    for (const auto& [key, value] : mValues) bytes += key.size() + fnd::WritePropertyList(value).size();
    return bytes > kQuotaBytes;
}

bool KeyValueStore::synchronize()
{
    // Over quota, neither push nor pull runs. mPending is left as it is, so the changes go out
    // once enough has been removed.
    if (overQuota()) {
        announce(kQuotaViolationChange, {});
        return false;
    }
    // Pushing first clears the pending marks and records the new digests, so the pull that follows
    // neither skips those keys nor reports them as foreign.
    const bool pushed = push();
    pull(!mbPulledOnce);
    return pushed;
}

bool KeyValueStore::push()
{
    bool ok = true;
    // Taken before the loop, which empties mPending as it succeeds.
    const bool seenChanges = !mPending.empty();
    for (auto it = mPending.begin(); it != mPending.end();) {
        const std::string& key = *it;
        const std::string path = fileForKey(key);
        auto value = mValues.find(key);
        std::string error;
        if (value != mValues.end()) {
            std::string bytes = fnd::WritePropertyList(fnd::Value::Dictionary{{"Key", key}, {"Value", value->second}});
            // The account folder is shared: a link in it is not ours to follow.
            if (!fnd::WriteFileAtomically(path, bytes, &error, std::nullopt, fnd::AtomicLinks::Replace)) {
                std::fprintf(stderr, "KeyValueStore: could not write %s: %s\n", path.c_str(), error.c_str());
                ok = false;
                ++it;
                continue;
            }
            mSeen[key] = DigestOf(bytes);
        } else {
            // A file already gone counts as removed. On failure the key stays pending and is tried
            // again at the next push.
            if (fnd::FileManager::fileExists(path) && !fnd::FileManager::removeItem(path)) {
                ok = false;
                ++it;
                continue;
            }
            mSeen.erase(key);
        }
        // `key` refers into this set node, so the erase must come after its last use.
        it = mPending.erase(it);
    }
    if (seenChanges) saveSeen();
    return ok;
}

void KeyValueStore::pull(bool initial)
{
    auto names = fnd::FileManager::contentsOfDirectory(mFolder);
    // Leaving here matters: with an unlisted folder taken as empty, the sweep below would drop
    // every seen key as deleted elsewhere.
    if (!names) return;
    mbPulledOnce = true;
    std::vector<std::string> changed;
    std::set<std::string> present;
    for (const auto& name : *names) {
        auto key = KeyOfFileName(name);
        if (!key) continue;   // hidden temporaries of a write in progress, foreign files
        // Noted before the file is read, so a record that is unreadable or malformed is not
        // mistaken for a deleted one.
        present.insert(*key);
        if (mPending.contains(*key)) continue;   // this device's newer value goes out at the next push
        std::string bytes;
        if (!fnd::ReadWholeFile(mFolder + "/" + name, bytes)) continue;
        const std::string digest = DigestOf(bytes);
        auto seen = mSeen.find(*key);
        const bool news = seen == mSeen.end() || seen->second != digest;
        // A record seen before (in an earlier run too) is no news, but a
        // store that has just started still needs its value.
        if (!news && mValues.contains(*key)) continue;
        auto record = fnd::ReadPropertyList(bytes);
        const fnd::Value* storedKey = record ? record->find("Key") : nullptr;
        const fnd::Value* value = record ? record->find("Value") : nullptr;
        // The key inside must match the file name. A rejected record leaves mSeen alone, so it is
        // examined again at the next pull.
        if (!storedKey || fnd::WrittenString(*storedKey) != *key || !value) continue;
        mValues[*key] = *value;
        if (!news) continue;
        mSeen[*key] = digest;
        changed.push_back(*key);
    }
    // A key with a digest but no file was removed by another device: its value goes, its name is
    // reported, and dropping the digest keeps it from being reported twice. Keys with a local
    // change pending are spared, as push() will settle them.
    for (auto it = mSeen.begin(); it != mSeen.end();) {
        if (present.contains(it->first) || mPending.contains(it->first)) {
            ++it;
            continue;
        }
        mValues.erase(it->first);
        changed.push_back(it->first);
        it = mSeen.erase(it);
    }
    if (!changed.empty()) saveSeen();
    // An initial pull is announced even with no changed keys; a later one needs at least one.
    if (!changed.empty() || initial) announce(initial ? kInitialSyncChange : kServerChange, changed);
}

// The seen file holds, per account folder, a digest per key (in hex):
// {"Accounts": {folder: {hexkey: digest}}}.
namespace {

fnd::Value::Dictionary ReadSeenAccounts(const std::string& seenFile)
{
    if (!fnd::FileManager::fileExists(seenFile)) return {};
    fnd::PropertyListError error;
    const auto state = fnd::ReadPropertyListFile(seenFile, &error);
    const fnd::Value* accounts = state ? state->find("Accounts") : nullptr;
    if (!accounts || !accounts->asDictionary()) {
        std::fprintf(stderr, "KeyValueStore: %s cannot be read (%s); every record counts as new\n", seenFile.c_str(),
                     state ? "not a record of what was seen" : error.message().c_str());
        return {};
    }
    return *accounts->asDictionary();
}

}  // namespace

void KeyValueStore::loadSeen()
{
    if (mSeenFile.empty()) return;
    const fnd::Value::Dictionary accounts = ReadSeenAccounts(mSeenFile);
    const auto account = accounts.find(mFolder);
    if (account == accounts.end() || !account->second.asDictionary()) return;
    // Entries with a malformed key or a digest that is no string are passed over, so those records
    // count as new.
    for (const auto& [hex, digest] : *account->second.asDictionary())
        if (auto key = KeyOfHex(hex); key && digest.asString()) mSeen[*key] = *digest.asString();
}

void KeyValueStore::saveSeen()
{
    if (mSeenFile.empty()) return;
    fnd::Value::Dictionary seen;
    for (const auto& [key, digest] : mSeen) seen[HexOf(key)] = digest;
    // Read again so that entries of other account folders survive; just the one under mFolder is
    // replaced.
    fnd::Value::Dictionary accounts = ReadSeenAccounts(mSeenFile);
    accounts[mFolder] = std::move(seen);
    std::string error;
    if (!fnd::WritePropertyListFile(mSeenFile, fnd::Value::Dictionary{{"Accounts", std::move(accounts)}}, &error))
        std::fprintf(stderr, "KeyValueStore: could not keep what was seen: %s\n", error.c_str());
}

void KeyValueStore::announce(ChangeReason reason, const std::vector<std::string>& keys)
{
    fnd::Value::Array changedKeys(keys.begin(), keys.end());
    fnd::NotificationCenter::defaultCenter().post(
        kDidChangeExternallyNotification, this,
        fnd::Value::Dictionary{{kChangeReasonKey, static_cast<int64_t>(reason)}, {kChangedKeysKey, changedKeys}});
}

}  // namespace cloud
