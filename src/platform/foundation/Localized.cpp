/*
 * Looks screen texts up in one table, read from the bundle at the first lookup unless
 * LoadLocalizationTable() has set one before. gMutex guards gTable and is held during that first
 * read, so threads asking at once wait for a single load. A table that cannot be read becomes an
 * empty one, which later lookups do not try to read again.
 */
#include "platform/foundation/Localized.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"

#include <cstdio>
#include <mutex>
#include <optional>

namespace fnd {
namespace {

std::mutex gMutex;
std::optional<Value::Dictionary> gTable;

Value::Dictionary ReadTable(const std::string& path)
{
    if (!FileManager::fileExists(path)) return {};
    PropertyListError error;
    auto value = ReadPropertyListFile(path, &error);
    if (!value || !value->asDictionary()) {
        std::fprintf(stderr, "Localized: %s\n", value ? ("\"" + path + "\" is not a dictionary").c_str() : error.message().c_str());
        return {};
    }
    return *value->asDictionary();
}

} // namespace

void LoadLocalizationTable(const std::string& plistPath)
{
    Value::Dictionary table = ReadTable(plistPath);
    // The file is read before the lock is taken, so lookups meanwhile go on with the old table.
    std::lock_guard lock(gMutex);
    gTable = std::move(table);
}

std::string Localized(const std::string& key)
{
    std::lock_guard lock(gMutex);
    if (!gTable) {
        auto path = Bundle::main().pathForResource("Localizable", "plist");
        gTable = path ? ReadTable(*path) : Value::Dictionary{};
    }
    auto it = gTable->find(key);
    if (it == gTable->end() || !it->second.asString()) return key;
    return *it->second.asString();
}

} // namespace fnd
