#pragma once
// The program's settings in the user defaults: registered at launch (most
// with the value the setting holds in memory at that moment), loaded into
// their homes in memory, and saved when the program resigns active or
// terminates, and soon after every change. The option screens change the
// values in memory only (and say so, NoteSettingsChanged).
//
// The preferences file can be edited by hand: a value of the wrong kind
// reads as the registered default, a number outside what its setting can
// hold is clamped or replaced (per key, see the key table), never a crash.

#include "platform/foundation/ObserverList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class MySynthEngine;

// What the device-dependent defaults depend on.
struct SettingsDevice {
    bool isPad = true;
    bool multiCore = true;
    // The device the toolkit runs as and this machine's processors.
    static SettingsDevice Current();
};

enum class SettingKind { Integer, Boolean, Real, Bytes16 };

// What loading does with a number outside [minimum, maximum].
enum class OutOfRange {
    Clamp,      // held to the nearest end
    Default,    // the registered default (choices: another value means nothing)
    Replace,    // `replacement`
};

// One key of the table. `current` and `apply` reach the setting's home in
// memory (the engine is null when there is none; engine-held keys then keep
// their registered default and are not applied).
struct SettingKey {
    const char* key;
    SettingKind kind;
    double minimum;
    double maximum;
    OutOfRange outOfRange;
    double replacement;
    fnd::Value (*current)(MySynthEngine* engine);
    void (*apply)(MySynthEngine* engine, const fnd::Value& value);
    // Null: registered with the current value.
    fnd::Value (*registered)(const SettingsDevice& device);
    // Not 0: the only values the setting can hold, a bit per value 0-63;
    // any other number reads as the registered default.
    uint64_t allowedValues;
};

// Every key in registration order, "WhatMidiManager" included.
std::span<const SettingKey> SettingKeys();

inline constexpr const char* kWhatMidiManagerKey = "WhatMidiManager";

class SettingsStore {
public:
    SettingsStore(fnd::UserDefaults& defaults, MySynthEngine* engine) : mDefaults(defaults), mEngine(engine) {}
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Registers every key and synchronises.
    void registerDefaults(const SettingsDevice& device = SettingsDevice::Current());
    // Reads every key except "WhatMidiManager" into its home, then the learn table.
    void loadDefaults();
    // After the MIDI set-up: the output kind, handed to the engine.
    void loadMoreDefaults();
    // Asks the other keepers of settings for theirs
    // (kSettingsWillBeSavedNotification), writes every key and the learn
    // table into the defaults, then hands them to the background file writer
    // and returns: the disk never holds up the screen. A failure is told on
    // the main thread (the values stay for the next save).
    void saveDefaults();
    // Waits for the saves handed over (the program's end may come next) and
    // tells a failure at once; true when the file holds the last of them.
    bool finishSaving();
    // Saves each time the application resigns active or terminates, for as
    // long as the store lives.
    void saveOnResignActiveAndTerminate();
    // Saves kSaveDelaySeconds after the first change since the last save (a
    // setting announced with NoteSettingsChanged, or a change of the user
    // defaults), for as long as the store lives: one write for a burst.
    void saveSoonAfterChanges();
    static constexpr double kSaveDelaySeconds = 0.5;
    bool isSavePending() const;
    // Told the reason when the file cannot be written: once, and again only
    // after a save has worked since.
    void setSaveFailureHandler(std::function<void(const std::string& reason)> handler) { mSaveFailed = std::move(handler); }

    // The value loading would give `key`'s home: the stored one held to
    // its range, or the registered default.
    fnd::Value loadedValue(const SettingKey& key) const;

    // The layout of this run imposes `value` on the setting: its home takes
    // it, and saves leave the stored value as it is, so that a run in
    // another layout of the same home finds what the user chose. Once the
    // home holds anything else (the user chose in Settings), it is saved as
    // every setting is.
    void holdForThisRun(const char* key, fnd::Value value);

private:
    fnd::Value registeredValue(const SettingKey& key) const;
    void saveSoon();
    // On the main thread, as the writer tells how a save went: a failure is told once.
    void noteOutcome(const std::string& error);

    fnd::UserDefaults& mDefaults;
    MySynthEngine* mEngine;
    fnd::Value::Dictionary mRegistered;
    fnd::Value::Dictionary mHeldForThisRun;
    fnd::ObserverToken mResignObserver;
    fnd::ObserverToken mTerminateObserver;
    fnd::ObserverToken mChangeObserver;
    fnd::ObserverToken mDefaultsObserver;
    fnd::TimerRef mSaveTimer;
    bool mSaving = false;          // our own writes into the defaults are no change to save
    bool mFailureTold = false;
    std::function<void(const std::string& reason)> mSaveFailed;
    bool mLastSaveFailed = false;
    // Reports posted to the main thread reach the store only while it lives.
    const std::shared_ptr<char> mAlive = std::make_shared<char>();
};
