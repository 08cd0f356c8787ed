/*
 * Moves settings between their live homes (globals, fields of the player state, the engine) and
 * the user defaults. One static table holds a row per setting with its kind, range, out-of-range
 * rule and the functions that read and apply it; registering, loading and saving walk that table.
 * Registering has to come first, because it takes the homes' starting values as fallbacks. Loading
 * then checks each stored value before applying it and leaves the MIDI output kind to a second
 * step. Saves are started by change notices through a short timer, or at once when the program
 * resigns active or terminates, and the outcome of the background write is reported back.
 */
#include "shell/SettingsStore.h"

#include "engine/EngineSettings.h"
#include "engine/MidiLearnTable.h"
#include "engine/MyMIDIInput.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Transport.h"
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "shell/AppSettings.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/LyricSettings.h"
#include "songmodel/MidiFileReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <type_traits>

using fnd::Value;

// Gathers the device facts on which some defaults depend. The table's functions get them as a
// parameter and do not ask the device themselves, so registerDefaults can be run for another
// combination.
SettingsDevice SettingsDevice::Current()
{
    return SettingsDevice{ui::Device::current().isPad(), IsMultiCoreDevice()};
}

namespace {

// A double holds each 32-bit integer exactly, so range checks done in double are exact at these
// limits.
constexpr double kInt32Min = std::numeric_limits<int32_t>::min();
constexpr double kInt32Max = std::numeric_limits<int32_t>::max();

// Homes are plain values, std::atomic or RelaxedAtomic.
template <class T>
auto Read(const T& home)
{
    // The test is made at compile time. Returning by value gives callers a plain number to compare
    // or cast, whichever kind of home it came from.
    if constexpr (requires { home.load(); }) return home.load();
    else return home;
}

template <class T, class V>
void Write(T& home, V value)
{
    using Stored = std::remove_cvref_t<decltype(Read(home))>;
    // Stored is the plain type that Read gives, so a 64-bit value is narrowed here without a
    // check. The range must have been checked before, as loadedValue does.
    if constexpr (requires { home.store(Stored{}); }) home.store(static_cast<Stored>(value));
    else home = static_cast<Stored>(value);
}

// A float as the double of its shortest text, so that the file shows 0.7
// rather than 0.699999988079071 and reads back as the same float.
double FileReal(float value)
{
    char text[32];
    // to_chars writes no terminator and strtod needs one, so the last byte of the buffer is held
    // back for it.
    const auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
    *end = 0;
    return std::strtod(text, nullptr);
}

template <class T>
Value AsValue(SettingKind kind, const T& home)
{
    // A Boolean setting may live in an integer home, so a non-zero value becomes true. Integers
    // are widened to 64 bits below, which gives saved and registered values one type when they are
    // compared.
    if (kind == SettingKind::Boolean) return Value(Read(home) != 0);
    if (kind == SettingKind::Real) return Value(FileReal(static_cast<float>(Read(home))));
    return Value(static_cast<int64_t>(Read(home)));
}

template <class T>
void Assign(SettingKind kind, T& home, const Value& value)
{
    // Booleans take the integer path too, and Write casts the result to the home's own type.
    if (kind == SettingKind::Real) Write(home, value.toReal());
    else Write(home, value.toInteger());
}

// A key whose home is a global.
template <SettingKind Kind, auto& Home>
SettingKey Global(const char* key, double minimum = kInt32Min, double maximum = kInt32Max, OutOfRange rule = OutOfRange::Clamp)
{
    // The home is a template argument, so the two lambdas need no captures. The engine parameter
    // goes unused here; it is there because DelayBeforePlayback needs it.
    return SettingKey{key, Kind, minimum, maximum, rule, 0,
                      [](MySynthEngine*) { return AsValue(Kind, Home); },
                      [](MySynthEngine*, const Value& v) { Assign(Kind, Home, v); }, nullptr, 0};
}

template <auto& Home>
SettingKey Integer(const char* key, double minimum = kInt32Min, double maximum = kInt32Max, OutOfRange rule = OutOfRange::Clamp)
{
    return Global<SettingKind::Integer, Home>(key, minimum, maximum, rule);
}

// A choice among `count` values: anything else reads as the default.
template <auto& Home>
SettingKey Choice(const char* key, int count)
{
    // A count of 4 allows 0 to 3. A stored 4 or -1 is not clamped to the nearest choice, which
    // would be an unrelated option, but gives way to the registered value.
    return Global<SettingKind::Integer, Home>(key, 0, count - 1, OutOfRange::Default);
}

template <auto& Home>
SettingKey Boolean(const char* key)
{
    return Global<SettingKind::Boolean, Home>(key, 0, 1);
}

template <auto& Home>
SettingKey Real(const char* key, double minimum, double maximum)
{
    return Global<SettingKind::Real, Home>(key, minimum, maximum);
}

// A key whose home is a field of the player state.
template <auto Field>
SettingKey StateInteger(const char* key, double minimum, double maximum, OutOfRange rule = OutOfRange::Clamp)
{
    // GetPlayerState() is asked again at each read and each write, so the table holds no pointer
    // into the state.
    return SettingKey{key, SettingKind::Integer, minimum, maximum, rule, 0,
                      [](MySynthEngine*) { return AsValue(SettingKind::Integer, GetPlayerState()->*Field); },
                      [](MySynthEngine*, const Value& v) { Assign(SettingKind::Integer, GetPlayerState()->*Field, v); }, nullptr, 0};
}

// One byte per channel; every byte at most `maximumByte`, else the whole
// table reads as its default.
template <auto Field>
SettingKey StateChannelBytes(const char* key, int maximumByte)
{
    return SettingKey{key, SettingKind::Bytes16, 0, static_cast<double>(maximumByte), OutOfRange::Default, 0,
                      [](MySynthEngine*) {
                          Value::Data bytes(kMidiChannels);
                          for (int c = 0; c < kMidiChannels; ++c) bytes[c] = (GetPlayerState()->*Field)[c];
                          return Value(std::move(bytes));
                      },
                      [](MySynthEngine*, const Value& v) {
                          // There is no check for null or for length here: the caller must pass
                          // data of kMidiChannels bytes. loadedValue ensures it by testing the
                          // size of stored data, and the fallback is made by the function above
                          // with that size.
                          const Value::Data& bytes = *v.asData();
                          for (int c = 0; c < kMidiChannels; ++c) (GetPlayerState()->*Field)[c] = bytes[c];
                      },
                      nullptr, 0};
}

// A choice among a few values (each 0-63): anything else reads as the default.
template <auto& Home>
SettingKey OneOf(const char* key, std::initializer_list<int> values)
{
    SettingKey setting = Global<SettingKind::Integer, Home>(key, std::min(values), std::max(values), OutOfRange::Default);
    // Each allowed value sets the bit of its own number, so 1, 2, 4 and 8 give 2 + 4 + 16 + 256 =
    // 278. The range becomes 1 to 8; 3 lies inside it, but its bit is clear and loadedValue turns
    // it down. Values above 63 would not fit the mask.
    for (int v : values) setting.allowedValues |= uint64_t{1} << v;
    return setting;
}

// Gives a row its own default. Without one, the default is whatever the home holds when
// registerDefaults runs.
SettingKey Registered(SettingKey key, Value (*registered)(const SettingsDevice&))
{
    key.registered = registered;
    return key;
}

SettingKey ClickWhen()
{
    SettingKey key = Choice<gWhenToPlayClick>("WhenToPlayClick", 4);
    // Replaces the plain assignment, because this choice must also take effect on the click. The
    // new value is stored before ApplyClickSettings is called.
    key.apply = [](MySynthEngine*, const Value& v) {
        gWhenToPlayClick.store(static_cast<int32_t>(v.toInteger()));
        GetPlayerState();
        ApplyClickSettings();
    };
    return key;
}

// Held by the engine object; without one the key is neither registered nor saved.
SettingKey DelayBeforePlayback()
{
    return SettingKey{"DelayBeforePlayback", SettingKind::Integer, 0, kInt32Max, OutOfRange::Clamp, 0,
                      [](MySynthEngine* engine) {
                          // Saved in whole seconds: lround turns 2.6 into 3, and a later load sets
                          // 3.0.
                          return engine ? Value(static_cast<int64_t>(std::lround(engine->delayBeforePlaybackSec()))) : Value();
                      },
                      [](MySynthEngine* engine, const Value& v) {
                          if (engine) engine->setDelayBeforePlaybackSec(static_cast<double>(v.toInteger()));
                      },
                      nullptr, 0};
}

// Values of 8 or more (and negative ones) are read as all three buttons.
SettingKey FilesBarFlags()
{
    // Replace is used because clamping would give another result: -1 would become 0, no button at
    // all, while here it reads as 7. The default of 6 off the iPad leaves out the lowest bit.
    SettingKey key = Registered(Integer<gFilesLeftNavBarDisplayFlags>("FilesLeftNavBarDisplayFlags", 0, 7, OutOfRange::Replace),
                                [](const SettingsDevice& d) { return Value(d.isPad ? 7 : 6); });
    key.replacement = 7;
    return key;
}

const std::vector<SettingKey>& Table()
{
    // Built once, on the first call. Rows are loaded and saved in this order, and a new row is
    // registered, loaded and saved without further code.
    static const std::vector<SettingKey> keys = {
        Choice<gFileDisplayType>("FileDisplayType", 4),
        Choice<gWhenToSaveEditFile>("WhenToSaveEditFile", 3),
        Choice<gWhenSongEnds>("WhenSongEnds", 6),
        Integer<gSelectedDLSFile>("SelectedDLSFile", 0, kInt32Max),
        Boolean<gSelectionStartsPlayback>("SelectionStartsPlayback"),
        Boolean<gShowAllFiles>("ShowAllFiles"),
        Boolean<gAllowSleeping>("AllowSleeping"),
        Real<gSynthVolume>("SynthVolume", 0, 1),
        StateChannelBytes<&PlayerState::drumChannels>("DrumChannels", 255),
        // Only the two output kinds exist; loaded after the MIDI set-up.
        Registered(Integer<gWhatMidiManager>(kWhatMidiManagerKey, kOutputCoreMIDI, kOutputSynth, OutOfRange::Default),
                   [](const SettingsDevice&) { return Value(kOutputSynth); }),
        Registered(Integer<gLastSelectedCoreMIDIOutputDevice>("LastSelectedCoreMIDIOutputDevice", -1, kInt32Max),
                   [](const SettingsDevice&) { return Value(0); }),
        Registered(Integer<gCharacterEncoding>("CharacterEncoding", 0, 15), [](const SettingsDevice&) { return Value(0); }),
        Boolean<gTopCueSliderDisplayBars>("TopCueSliderDisplayBars"),
        Integer<gTableViewFontSize>("TableViewFontSize", 6, 72),
        ClickWhen(),
        StateInteger<&PlayerState::clickVelocity>("ClickVelocity", 0, 127),
        StateInteger<&PlayerState::clickBarNote>("ClickNoteBar", 0, 127),
        StateInteger<&PlayerState::clickBeatNote>("ClickNoteBeat", 0, 127),
        StateChannelBytes<&PlayerState::alwaysMutedChannels>("MutedMIDIChannels", 255),
        Choice<gAfterLoadingOptions>("AfterLoadingOptions", 4),
        Boolean<gTopBarContainsLessTransportButtons>("TopBarContainsLessTransportButtons"),
        Registered(Integer<gLastSelectedCoreMIDIInputDevice>("LastSelectedCoreMIDIInputDevice", -1, kInt32Max),
                   [](const SettingsDevice&) { return Value(-1); }),
        Real<gCoreMIDINoteOnVelocityFactor>("CoreMIDINoteOnVelocityFactor", 0, 1),
        Boolean<gMixWithOtherAudio>("MixWithOtherAudio"),
        Integer<gMIDIInputIdleTimeOut>("MIDIInputIdleTimeOut", 0, kInt32Max),
        Boolean<gMonitorMidiInputInBackground>("MonitorMidiInputInBackground"),
        Boolean<gUseMidiInputForSoftwareSynth>("UseMidiInputForSoftwareSynth"),
        DelayBeforePlayback(),
        Boolean<gMIDIClockOut>("MIDIClockOut"),
        StateInteger<&PlayerState::masterFineTuneCents>("MasterFineTuneInCent", -100, 100),
        Choice<gWhereToStart>("WhereToStart", 3),
        Real<gMIDIMasterReverbFactor>("MIDIMasterReverbFactor", 0, 2),
        Boolean<gSaveFileInOriginalTimeBase>("SaveFileInOriginalTimeBase"),
        Choice<gAutoShowView>("AutoShowView", 4),
        Boolean<gSplitScreenMode>("SplitScreenMode"),
        Boolean<gDismissFullScreenAtSongEnd>("DismissFullScreenAtSongEnd"),
        Boolean<gCloudSyncPlaylists>("CloudSyncPlaylists"),
        Choice<gPlayListSortType>("PlayListSortType", 5),
        Boolean<gMidiInputProgramMessagesOnOff>("MidiInputProgramMessagesOnOff"),
        Choice<gMidiInputProgramMessagesMIDIChannel>("MidiInputProgramMessagesMIDIChannel", 17),
        Choice<gCoreMidiClickChannel>("CoreMidiClickChannel", 16),
        StateInteger<&PlayerState::midiThruChannel>("MIDIThruChannel", 0, 16, OutOfRange::Default),
        Registered(Choice<gExternalScreenDisplayType>("ExternalScreenDisplayType", 3), [](const SettingsDevice&) { return Value(0); }),
        Registered(Choice<gDisplayBPMKeySignature>("DisplayBPMKeySignature", 4),
                   [](const SettingsDevice& d) { return Value(d.isPad ? 3 : 0); }),
        FilesBarFlags(),
        StateChannelBytes<&PlayerState::channelRemap>("RemapMIDIChannel", kMidiChannels - 1),
        Registered(Boolean<gAutoDetectChords>("AutoDetectChords"), [](const SettingsDevice&) { return Value(false); }),
        Registered(Boolean<gAutoDetectUseSimpleChords>("AutoDetectUseSimpleChords"), [](const SettingsDevice&) { return Value(true); }),
        Registered(Boolean<gAutoDetectPreferEmbeddedChords>("AutoDetectPreferEmbeddedChords"),
                   [](const SettingsDevice&) { return Value(true); }),
        Registered(Boolean<gAutoDetectUseAutomaticChordResolution>("AutoDetectUseAutomaticChordResolution"),
                   [](const SettingsDevice&) { return Value(true); }),
        Registered(OneOf<gAutoDetectChordResolution>("AutoDetectChordResolution", {1, 2, 4, 8}),
                   [](const SettingsDevice&) { return Value(1); }),
        Integer<gSelectedCoreMidiClickDevice>("SelectedCoreMidiClickDevice", -1, kInt32Max),
        Choice<gWhatClickOutputUnit>("WhatClickOutputUnit", 4),
        Choice<gSoloMuteButtonsState>("SoloMuteButtonsState", 4),
        Boolean<gSearchInEveryFolder>("SearchInEveryFolder"),
        Boolean<gPrependFolderNamesWhenSearching>("PrependFolderNamesWhenSearching"),
        Choice<gSearchLineBreakMode>("SearchLineBreakMode", 6),
        Boolean<gRecentlyPlayedListAddFileFirst>("RecentlyPlayedListAddFileFirst"),
        StateInteger<&PlayerState::lyricsDelayMs>("LyricsDisplayDelayMS", kInt32Min, kInt32Max),
        Registered(Integer<gCurrentHardwareIOBufferSizeBytes>("CurrentHardwareIOBufferSizeBytes", 32, 4096),
                   [](const SettingsDevice& d) { return Value(d.multiCore ? 128 : 256); }),
    };
    return keys;
}

std::string Describe(const Value& value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// A number from a stored value: numbers, booleans and text that starts with
// a number (as the defaults read them); nothing else.
bool NumberOf(const Value& stored, double& number)
{
    // Text counts as far as it begins with a number: "12abc" gives 12, while "abc" leaves end at
    // the start of the text and is refused.
    if (const bool* b = stored.asBool()) number = *b ? 1 : 0;
    else if (const int64_t* i = stored.asInteger()) number = static_cast<double>(*i);
    else if (const double* r = stored.asReal()) number = *r;
    else if (const std::string* s = stored.asString()) {
        char* end = nullptr;
        number = std::strtod(s->c_str(), &end);
        if (end == s->c_str()) return false;
    } else {
        return false;
    }
    // NaN is neither below the minimum nor above the maximum, so it would slip through the range
    // checks in loadedValue. Infinity needs no such test, as those checks catch it.
    return !std::isnan(number);
}

} // namespace

std::span<const SettingKey> SettingKeys()
{
    return Table();
}

void SettingsStore::registerDefaults(const SettingsDevice& device)
{
    GetPlayerState();
    // Emptied first, so that a second call leaves no entry from an earlier one.
    mRegistered.clear();
    for (const SettingKey& key : Table()) {
        // For rows without a default of their own this reads the live home, so it must run before
        // loadDefaults; afterwards the home may hold the user's value instead of the built-in one.
        Value value = key.registered ? key.registered(device) : key.current(mEngine);
        if (!value.isNull()) mRegistered[key.key] = std::move(value);
    }
    mDefaults.registerDefaults(mRegistered);
    mDefaults.synchronize();
}

Value SettingsStore::registeredValue(const SettingKey& key) const
{
    const auto found = mRegistered.find(key.key);
    // A key that was not registered, such as the delay without an engine, falls back to its live
    // value, which may itself be null.
    return found != mRegistered.end() ? found->second : key.current(mEngine);
}

// Turns what is stored into something a row's apply function can take. loaded stays null when the
// value is refused and the fallback is used; held marks a number that was moved into range. Either
// case prints a message, while a value that fits passes in silence.
Value SettingsStore::loadedValue(const SettingKey& key) const
{
    const Value stored = mDefaults.objectForKey(key.key);
    const Value fallback = registeredValue(key);
    // A key that is unset or still at its default ends here, before the checks and without a
    // message.
    if (stored.isNull() || stored == fallback) return fallback;

    Value loaded;
    bool held = false;
    double number = 0;
    switch (key.kind) {
    case SettingKind::Bytes16:
        // The table is taken whole or not at all. For RemapMIDIChannel, one byte above
        // kMidiChannels - 1 refuses the rest too, so a half-valid mapping is not applied.
        if (const Value::Data* bytes = stored.asData(); bytes && bytes->size() == kMidiChannels &&
                                                       std::all_of(bytes->begin(), bytes->end(), [&](uint8_t b) { return b <= key.maximum; })) {
            loaded = stored;
        }
        break;
    case SettingKind::Boolean:
        // The conversion itself is left to boolForKey, so numbers and text follow the rules of the
        // defaults. Other types, such as data, leave loaded null.
        if (stored.asBool() || stored.isNumber() || stored.asString()) loaded = Value(mDefaults.boolForKey(key.key));
        break;
    case SettingKind::Integer:
    case SettingKind::Real:
        if (!NumberOf(stored, number)) break;
        // The range test must come before the shift, because shifting by a negative count or by 64
        // or more is undefined. With the choices 1, 2, 4 and 8, a stored 3 fails on its clear bit
        // and 2.5 fails because it is not whole. Numbers outside the range go on to the next test.
        if (key.allowedValues != 0 && number >= key.minimum && number <= key.maximum &&
            (number != std::trunc(number) || ((key.allowedValues >> static_cast<int>(number)) & 1) == 0))
            break;  // between the choices, but none of them
        // Three outcomes: SynthVolume 1.5 is clamped to 1, FilesLeftNavBarDisplayFlags 9 is
        // replaced by 7, and WhenSongEnds 9 leaves loaded null, so the registered value is used.
        if (number < key.minimum || number > key.maximum) {
            if (key.outOfRange == OutOfRange::Default) break;
            number = key.outOfRange == OutOfRange::Replace ? key.replacement : std::clamp(number, key.minimum, key.maximum);
            held = true;
        }
        // An integer setting drops the fraction towards zero, so 2.9 reads as 2. The range was
        // checked while the number was still a double, so the cast cannot overflow.
        loaded = key.kind == SettingKind::Real ? Value(number) : Value(static_cast<int64_t>(std::trunc(number)));
        break;
    }
    if (loaded.isNull() || held) {
        // The file was edited by hand (or by an older program): say what stands instead.
        std::fprintf(stderr, "settings: \"%s\" holds %s, using %s\n", key.key, Describe(stored).c_str(),
                     Describe(loaded.isNull() ? fallback : loaded).c_str());
    }
    return loaded.isNull() ? fallback : loaded;
}

void SettingsStore::loadDefaults()
{
    GetPlayerState();
    for (const SettingKey& key : Table()) {
        // The output kind waits for loadMoreDefaults. The string_view makes this a comparison of
        // the text and not of two pointers.
        if (std::string_view(key.key) == kWhatMidiManagerKey) continue;
        key.apply(mEngine, loadedValue(key));
    }
    // The MIDI learn table is not a row of the settings table, so loading and saving each handle
    // it with a separate call.
    LoadMidiLearnTable(mDefaults);
}

// Sets a value for this run without writing it over the user's stored one: saveDefaults skips the
// key while its home still equals what is recorded here. The value goes straight to apply without
// the checks of loadedValue, so the caller must pass one that fits the row. An unknown key does
// nothing.
void SettingsStore::holdForThisRun(const char* key, Value value)
{
    for (const SettingKey& setting : Table()) {
        if (std::string_view(setting.key) != key) continue;
        setting.apply(mEngine, value);
        // Compared as saving reads the home back.
        mHeldForThisRun[key] = setting.current(mEngine);
        return;
    }
}

void SettingsStore::loadMoreDefaults()
{
    for (const SettingKey& key : Table()) {
        if (std::string_view(key.key) != kWhatMidiManagerKey) continue;
        int32_t kind = static_cast<int32_t>(loadedValue(key).toInteger());
        // Leaves just two possible results: what is not CoreMIDI counts as the synth.
        if (kind != kOutputCoreMIDI) kind = kOutputSynth;
        // With an engine the change goes through setMidiManager and not through the row's apply
        // function, which would only write the global.
        if (mEngine) mEngine->setMidiManager(kind);
        else gWhatMidiManager.store(kind);
    }
}

SettingsStore::~SettingsStore()
{
    // The timer's callback uses this object, so it is stopped first. A save that was still waiting
    // is dropped, not carried out; the drain below finishes only writes already handed over.
    if (mSaveTimer) mSaveTimer->invalidate();
    // What was handed over lands before the settings' home may go; the one
    // who would hear of a failure may be gone already.
    mSaveFailed = nullptr;
    fnd::BackgroundFileWriter::shared().drain();
}

void SettingsStore::saveDefaults()
{
    // This save covers whatever the timer was waiting to write, so a second one is not needed.
    if (mSaveTimer) mSaveTimer->invalidate();
    mSaveTimer.reset();
    GetPlayerState();
    // While this is set, saveSoon ignores the change notices raised by the setObject calls below.
    // Without it, each save would schedule the next. It is cleared only after the last value has
    // been written to the defaults.
    mSaving = true;
    // Posted before the homes are read, so an observer can still bring its setting up to date for
    // this save, and with mSaving set that does not schedule another.
    fnd::NotificationCenter::defaultCenter().post(kSettingsWillBeSavedNotification, this);
    for (const SettingKey& key : Table()) {
        Value value = key.current(mEngine);
        if (const auto held = mHeldForThisRun.find(key.key); held != mHeldForThisRun.end()) {
            // Take a key held at 1. While the home reads 1, the stored value is left alone. If a
            // save finds 2, the hold is erased and 2 is stored; a later return to 1 is then stored
            // like any other change.
            if (value == held->second) continue;
            mHeldForThisRun.erase(held);
        }
        if (!value.isNull()) mDefaults.setObject(key.key, std::move(value));
    }
    SaveMidiLearnTable(mDefaults);
    mSaving = false;
    // The write may end after this object is gone. The weak pointer to mAlive can then no longer
    // be locked, and the callback returns without touching this.
    mDefaults.synchronizeInBackground([alive = std::weak_ptr<char>(mAlive), this](const std::string& error) {
        if (alive.lock()) noteOutcome(error);
    });
}

// Reports a run of failures once. With the outcomes failed, failed, succeeded, failed, mSaveFailed
// is called for the first and the last, because a success arms it again.
void SettingsStore::noteOutcome(const std::string& error)
{
    mLastSaveFailed = !error.empty();
    if (!mLastSaveFailed) {
        mFailureTold = false;
    } else if (!mFailureTold) {
        mFailureTold = true;
        if (mSaveFailed) mSaveFailed(error);
    }
}

// Waits for writes already handed over and tells whether the latest outcome was a success. It does
// not start a save or run one that waits on the timer, so call saveDefaults first when current
// values must be on disk.
bool SettingsStore::finishSaving()
{
    // Told on this thread before the writer's drain returns.
    fnd::BackgroundFileWriter::shared().drain();
    return !mLastSaveFailed;
}

void SettingsStore::saveSoonAfterChanges()
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Globals and player state fields can change without touching the defaults, so those changes
    // arrive by this notice. The observer below covers values written directly to the defaults,
    // such as the folder colour.
    mChangeObserver = center.addObserver(kSettingsChangedNotification, nullptr, [this](const fnd::Notification&) { saveSoon(); });
    // Every writer of the defaults runs on the main thread, where the save is scheduled.
    mDefaultsObserver = center.addObserver(fnd::kUserDefaultsDidChangeNotification, &mDefaults,
                                           [this](const fnd::Notification&) { saveSoon(); });
}

void SettingsStore::saveSoon()
{
    // A burst of changes leads to one save: the first starts the timer and the rest return here.
    // The timer is not restarted, so steady changes cannot put the save off for ever. Values are
    // read when it fires, so the later changes are included.
    if (mSaving || isSavePending()) return;
    mSaveTimer = fnd::RunLoop::main().performAfter(kSaveDelaySeconds, [this] { saveDefaults(); });
}

bool SettingsStore::isSavePending() const { return mSaveTimer && mSaveTimer->isValid(); }

// Both notices save at once instead of waiting for the timer. On resigning active the write may
// finish in the background, while on termination the handler waits for it.
void SettingsStore::saveOnResignActiveAndTerminate()
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    mResignObserver = center.addObserver(ui::kApplicationWillResignActiveNotification, nullptr, [this](const fnd::Notification&) { saveDefaults(); });
    mTerminateObserver = center.addObserver(ui::kApplicationWillTerminateNotification, nullptr, [this](const fnd::Notification&) {
        saveDefaults();
        finishSaving();   // the program may end on return
    });
}
