#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace fnd {
namespace {

std::mutex gStandardMutex;
std::unique_ptr<UserDefaults> gStandard;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The integer at the start of a text, as a text's integer value reads it: leading
// spaces, a sign, digits up to the first other character; 0 when there are none.
int64_t LeadingInteger(const std::string& s)
{
    return static_cast<int64_t>(std::strtoll(s.c_str(), nullptr, 10));
}

// A text is true when, after spaces, a sign and zeros, it begins with Y, y, T, t or a digit 1-9.
bool LeadingBool(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    if (i >= s.size()) return false;
    char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string NumberText(const Value& v)
{
    if (auto i = v.asInteger()) return std::to_string(*i);
    // The shortest form that reads back the same, as a number's description gives it.
    char buffer[64];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, v.toReal());
        if (std::strtod(buffer, nullptr) == v.toReal()) break;
    }
    return buffer;
}

} // namespace

UserDefaults& UserDefaults::standard()
{
    std::lock_guard lock(gStandardMutex);
    if (!gStandard)
        gStandard = std::make_unique<UserDefaults>(Sandbox::preferencesPath() + "/" + Bundle::main().identifier() + ".plist");
    return *gStandard;
}

void UserDefaults::resetStandard()
{
    std::lock_guard lock(gStandardMutex);
    gStandard.reset();
}

UserDefaults::UserDefaults(std::string path) : mPath(std::move(path))
{
    load();
}

void UserDefaults::load()
{
    struct stat st {};
    if (lstat(mPath.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return;  // no settings saved yet
        mUnreadable = "cannot look at \"" + mPath + "\": " + std::strerror(errno);
    }
    std::string bytes, readError;
    if (mUnreadable.empty() && !ReadWholeFile(mPath, bytes, &readError)) mUnreadable = readError;
    if (!mUnreadable.empty()) {
        // Unreadable is not damaged: the file may hold every setting the user
        // made, so it is left where it is and never written over.
        std::fprintf(stderr, "UserDefaults: %s; the settings of this run are kept in memory and not saved\n",
                     mUnreadable.c_str());
        return;
    }
    PropertyListError error;
    std::vector<UnreadableEntry> unreadable;
    auto value = ReadPropertyList(bytes, &error, &unreadable);
    if (value && value->asDictionary()) {
        // One value nobody can read (a hand edit) is its own key's loss: the
        // key reads as its default and the next save leaves it out.
        for (const UnreadableEntry& entry : unreadable)
            std::fprintf(stderr, "UserDefaults: cannot read \"%s\" in %s (%s); it reads as its default\n", entry.key.c_str(),
                         mPath.c_str(), entry.error.message().c_str());
        mStored = std::move(*value->asDictionary());
        return;
    }
    std::string reason = value ? "it holds a " + std::string(Value::typeName(value->type())) + ", not a dictionary"
                               : error.message();
    // Keep the damaged file for the user to look at; the next save must not overwrite it.
    std::string aside = mPath + ".corrupt";
    for (int n = 1; FileManager::fileExists(aside); ++n) aside = mPath + ".corrupt-" + std::to_string(n);
    FileError moveError;
    if (FileManager::moveItem(mPath, aside, &moveError))
        std::fprintf(stderr, "UserDefaults: cannot read %s (%s); kept it as \"%s\", using the defaults\n",
                     mPath.c_str(), reason.c_str(), aside.c_str());
    else
        std::fprintf(stderr, "UserDefaults: cannot read %s (%s); %s\n", mPath.c_str(), reason.c_str(),
                     moveError.message.c_str());
}

void UserDefaults::registerDefaults(const Value::Dictionary& defaults)
{
    std::lock_guard lock(mMutex);
    for (const auto& [key, value] : defaults) mRegistered[key] = value;
}

const Value* UserDefaults::lookup(const std::string& key) const
{
    if (auto it = mStored.find(key); it != mStored.end()) return &it->second;
    if (auto it = mRegistered.find(key); it != mRegistered.end()) return &it->second;
    return nullptr;
}

Value UserDefaults::objectForKey(const std::string& key) const
{
    std::lock_guard lock(mMutex);
    const Value* v = lookup(key);
    return v ? *v : Value();
}

int64_t UserDefaults::integerForKey(const std::string& key) const
{
    Value v = objectForKey(key);
    if (auto s = v.asString()) return LeadingInteger(*s);
    return v.toInteger(0);
}

bool UserDefaults::boolForKey(const std::string& key) const
{
    Value v = objectForKey(key);
    if (auto s = v.asString()) return LeadingBool(*s);
    if (auto r = v.asReal()) return *r != 0;
    return v.toInteger(0) != 0;
}

double UserDefaults::doubleForKey(const std::string& key) const
{
    Value v = objectForKey(key);
    if (auto s = v.asString()) return std::strtod(s->c_str(), nullptr);
    return v.toReal(0);
}

float UserDefaults::floatForKey(const std::string& key) const
{
    return static_cast<float>(doubleForKey(key));
}

std::string UserDefaults::stringForKey(const std::string& key) const
{
    Value v = objectForKey(key);
    if (auto s = v.asString()) return *s;
    if (v.isNumber()) return NumberText(v);
    if (auto b = v.asBool()) return *b ? "1" : "0";      // a boolean is a number there too
    return {};
}

Value::Data UserDefaults::dataForKey(const std::string& key) const
{
    Value v = objectForKey(key);
    if (auto d = v.asData()) return *d;
    return {};
}

void UserDefaults::setObject(const std::string& key, Value value)
{
    {
        std::lock_guard lock(mMutex);
        const auto found = mStored.find(key);
        if (value.isNull()) {
            if (found == mStored.end()) return;
            mStored.erase(found);
        } else {
            if (found != mStored.end() && found->second == value) return;
            mStored[key] = std::move(value);
        }
        mDirty = true;
    }
    // Outside the lock: an observer may read the defaults.
    NotificationCenter::defaultCenter().post(kUserDefaultsDidChangeNotification, this);
}

bool UserDefaults::synchronize()
{
    if (auto answer = handOver({})) return answer->empty();
    // The outcome comes from the writer itself: on the main thread, a wait
    // for a Done told on its loop would never end.
    BackgroundFileWriter& writer = BackgroundFileWriter::shared();
    writer.drain();
    return writer.failure(mPath).empty();
}

void UserDefaults::synchronizeInBackground(std::function<void(const std::string& error)> done)
{
    if (auto answer = handOver(done); answer && done) done(*answer);
}

std::optional<std::string> UserDefaults::handOver(std::function<void(const std::string& error)> done)
{
    BackgroundFileWriter& writer = BackgroundFileWriter::shared();
    std::lock_guard lock(mMutex);
    if (!mUnreadable.empty()) return mDirty ? mUnreadable + "; not saved over it" : "";
    // A write the disk refused still waits in the writer: it is tried again.
    if (!mDirty && !writer.pending(mPath)) return "";
    mDirty = false;
    // Handed over under the lock, so that an older snapshot never follows a newer one.
    writer.write(
        mPath, WritePropertyList(Value(mStored)),
        [done = std::move(done)](const std::string& error) {
            if (!error.empty()) std::fprintf(stderr, "UserDefaults: %s\n", error.c_str());
            if (done) done(error);
        },
        [](const std::string& path, const std::string& bytes, std::string& error) {
            FileError folderError;
            const std::string folder = DeletingLastPathComponent(path);
            if (!folder.empty() && !FileManager::createDirectory(folder, true, &folderError)) {
                error = folderError.message;
                return false;
            }
            return WriteFileAtomically(path, bytes, &error);
        });
    return std::nullopt;
}

std::string UserDefaults::lastError() const
{
    std::lock_guard lock(mMutex);
    if (!mUnreadable.empty()) return mUnreadable + "; not saved over it";
    return BackgroundFileWriter::shared().failure(mPath);
}

} // namespace fnd
