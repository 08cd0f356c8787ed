#pragma once
// Settings in two domains: values registered by the program at start (never
// stored) and values set by it, stored as a property list. Getters look in the
// stored values first, then the registered ones, and coerce numbers, booleans
// and numeric strings into the type asked for. Safe to use from any thread.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace fnd {

inline constexpr const char* kUserDefaultsDidChangeNotification = "NSUserDefaultsDidChangeNotification";

class UserDefaults {
public:
    // Library/Preferences/<bundle identifier>.plist in the sandbox.
    static UserDefaults& standard();
    // Drops the shared instance so that the next standard() reads the current
    // sandbox (each test has its own). Unsaved values are lost.
    static void resetStandard();

    // Reads the stored values at `path`. A file that cannot be read as a
    // dictionary is renamed aside ("<name>.corrupt", numbered when taken) with
    // one printed line, and the registered values stand; a value that cannot
    // be read costs only its own key (one printed line each). A file that is there
    // but cannot be read at all (no permission, an I/O error) is left alone
    // and never written over: the values live in memory only, saving fails
    // with that reason, and one line says so.
    explicit UserDefaults(std::string path);

    // Adds to the registration domain; a later call overrides only the keys it names.
    void registerDefaults(const Value::Dictionary& defaults);

    // Null when the key is in neither domain.
    Value objectForKey(const std::string& key) const;
    int64_t integerForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    std::string stringForKey(const std::string& key) const;     // numbers and booleans as their text
    Value::Data dataForKey(const std::string& key) const;

    // A null value removes the key. A change (not the value the key holds
    // already) posts kUserDefaultsDidChangeNotification, this the poster, on
    // the calling thread.
    void setObject(const std::string& key, Value value);
    void setInteger(const std::string& key, int64_t value) { setObject(key, Value(value)); }
    void setBool(const std::string& key, bool value) { setObject(key, Value(value)); }
    void setFloat(const std::string& key, float value) { setObject(key, Value(value)); }
    void setDouble(const std::string& key, double value) { setObject(key, Value(value)); }
    void removeObjectForKey(const std::string& key) { setObject(key, Value()); }

    // Writes the stored values atomically when they changed, through the
    // background file writer, and returns once that is done; false (with a
    // printed line and lastError()) when the file could not be written, and
    // false without writing when it could not be read. It waits for the
    // writer's thread alone, so the main thread may call it.
    bool synchronize();
    // The same, returning at once: `done` hears the error (empty when
    // written) on the main thread as the writer tells it (with nothing new to
    // write, how the write under way goes), or at once on this one when
    // nothing is to be written or the file must not be. A value set meanwhile
    // goes with the next call; a failed write is tried again then.
    void synchronizeInBackground(std::function<void(const std::string& error)> done = {});
    // Why what was set is not on the disk: the file that cannot be read, or
    // the last refused write; empty once written.
    std::string lastError() const;
    const std::string& path() const { return mPath; }

private:
    // The answer to give at once, or nullopt when the values went to the writer (`done` hears there).
    std::optional<std::string> handOver(std::function<void(const std::string& error)> done);
    void load();
    const Value* lookup(const std::string& key) const;   // mutex held

    const std::string mPath;
    mutable std::mutex mMutex;
    Value::Dictionary mRegistered;
    Value::Dictionary mStored;
    bool mDirty = false;
    std::string mUnreadable;   // why the file could not be read; then it is never written
};

} // namespace fnd
