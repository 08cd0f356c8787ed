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

// The key of a file name this store wrote ("k<hex>.plist"), or nothing.
std::optional<std::string> KeyOfFileName(const std::string& name)
{
    const std::string extension = kFileExtension;
    if (name.size() <= 1 + extension.size() || name.rfind(kFilePrefix, 0) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return std::nullopt;
    const std::string hex = name.substr(1, name.size() - 1 - extension.size());
    if (hex.size() % 2 || hex.size() / 2 > KeyValueStore::kMaxKeyBytes) return std::nullopt;
    std::string key;
    for (size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = hex.substr(i, 2);
        long byte = std::strtol(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2) return std::nullopt;
        key += static_cast<char>(byte);
    }
    return key;
}

std::string AccountFolder()
{
    const char* folder = std::getenv("ORVANTA_CLOUD_DIR");
    if (folder && *folder) return folder;
    return fnd::Sandbox::libraryPath() + "/KeyValueStore";
}

}  // namespace

KeyValueStore& KeyValueStore::defaultStore()
{
    auto& store = DefaultStoreSlot();
    if (!store) store = std::make_unique<KeyValueStore>(AccountFolder());
    return *store;
}

void KeyValueStore::resetDefaultStore()
{
    DefaultStoreSlot().reset();
}

KeyValueStore::KeyValueStore(std::string accountFolder) : mFolder(std::move(accountFolder))
{
    fnd::FileError error;
    if (!fnd::FileManager::createDirectory(mFolder, true, &error))
        std::fprintf(stderr, "KeyValueStore: %s\n", error.message.c_str());
    if (fnd::RunLoop::isMainThread())
        mWatcher = std::make_unique<fnd::DirectoryWatcher>(mFolder, [this] { pull(false); });
}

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
    if (mValues.size() > kMaxKeys) return true;
    size_t bytes = 0;
    for (const auto& [key, value] : mValues) bytes += key.size() + fnd::WritePropertyList(value).size();
    return bytes > kQuotaBytes;
}

bool KeyValueStore::synchronize()
{
    if (overQuota()) {
        announce(kQuotaViolationChange, {});
        return false;
    }
    const bool pushed = push();
    pull(!mbPulledOnce);
    return pushed;
}

bool KeyValueStore::push()
{
    bool ok = true;
    for (auto it = mPending.begin(); it != mPending.end();) {
        const std::string& key = *it;
        const std::string path = fileForKey(key);
        auto value = mValues.find(key);
        std::string error;
        if (value != mValues.end()) {
            std::string bytes = fnd::WritePropertyList(fnd::Value::Dictionary{{"Key", key}, {"Value", value->second}});
            if (!fnd::WriteFileAtomically(path, bytes, &error)) {
                std::fprintf(stderr, "KeyValueStore: could not write %s: %s\n", path.c_str(), error.c_str());
                ok = false;
                ++it;
                continue;
            }
            mSeen[key] = std::move(bytes);
        } else {
            if (fnd::FileManager::fileExists(path) && !fnd::FileManager::removeItem(path)) {
                ok = false;
                ++it;
                continue;
            }
            mSeen.erase(key);
        }
        it = mPending.erase(it);
    }
    return ok;
}

void KeyValueStore::pull(bool initial)
{
    auto names = fnd::FileManager::contentsOfDirectory(mFolder);
    if (!names) return;
    mbPulledOnce = true;
    std::vector<std::string> changed;
    std::set<std::string> present;
    for (const auto& name : *names) {
        auto key = KeyOfFileName(name);
        if (!key) continue;   // hidden temporaries of a write in progress, foreign files
        present.insert(*key);
        if (mPending.contains(*key)) continue;   // this device's newer value goes out at the next push
        std::string bytes;
        if (!fnd::ReadWholeFile(mFolder + "/" + name, bytes)) continue;
        auto seen = mSeen.find(*key);
        if (seen != mSeen.end() && seen->second == bytes) continue;
        auto record = fnd::ReadPropertyList(bytes);
        const fnd::Value* storedKey = record ? record->find("Key") : nullptr;
        const fnd::Value* value = record ? record->find("Value") : nullptr;
        if (!storedKey || *storedKey != fnd::Value(*key) || !value) continue;
        mValues[*key] = *value;
        mSeen[*key] = std::move(bytes);
        changed.push_back(*key);
    }
    for (auto it = mSeen.begin(); it != mSeen.end();) {
        if (present.contains(it->first) || mPending.contains(it->first)) {
            ++it;
            continue;
        }
        mValues.erase(it->first);
        changed.push_back(it->first);
        it = mSeen.erase(it);
    }
    if (!changed.empty() || initial) announce(initial ? kInitialSyncChange : kServerChange, changed);
}

void KeyValueStore::announce(ChangeReason reason, const std::vector<std::string>& keys)
{
    fnd::Value::Array changedKeys(keys.begin(), keys.end());
    fnd::NotificationCenter::defaultCenter().post(
        kDidChangeExternallyNotification, this,
        fnd::Value::Dictionary{{kChangeReasonKey, static_cast<int64_t>(reason)}, {kChangedKeysKey, changedKeys}});
}

}  // namespace cloud
