/*
 * Checks that settings travel between the program's memory, a UserDefaults object and the
 * preferences file without loss. The values live in globals, the player state and the engine,
 * which outlast a single store, so the fixture takes a snapshot through the key table before a
 * test and puts it back afterwards. A typical test registers defaults, loads, changes memory,
 * saves, and then reads the file through a fresh UserDefaults, which shows that the value reached
 * the disk. Saves are written in the background, so a test waits with finishSaving or drains the
 * writer before it looks.
 */
#include "shell/SettingsStore.h"

#include "engine/EngineSettings.h"
#include "engine/MidiLearnTable.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "shell/AppSettings.h"
#include "songmodel/LyricSettings.h"
#include "support/foundation/FailingIo.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/foundation/VirtualTime.h"
#include "support/synthkit/RecordingSynth.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

using fnd::Value;

// Looks a key up by its stored name. An unknown name throws, so a misspelt entry in a test's table
// fails that test instead of checking some other setting.
const SettingKey& Key(const std::string& name)
{
    for (const SettingKey& key : SettingKeys()) {
        if (name == key.key) return key;
    }
    throw std::runtime_error("no key " + name);
}

// A valid value of `key` other than `now`.
Value Different(const SettingKey& key, const Value& now)
{
    switch (key.kind) {
    case SettingKind::Boolean:
        return Value(!now.toInteger());
    case SettingKind::Real:
        // A quarter of the way up the range, so 0 to 1 gives 0.25. `now` is not consulted here:
        // the result differs from it only while the current value does not sit at that very point.
        return Value(key.minimum + (key.maximum - key.minimum) / 4);
    case SettingKind::Bytes16: {
        Value::Data bytes(16);
        // Counts down from 15 to 0, which keeps each byte within the sixteen channel numbers; a
        // remap table with a byte beyond them would be refused on loading.
        for (int c = 0; c < 16; ++c) bytes[c] = static_cast<uint8_t>(15 - c);
        return Value(bytes);
    }
    case SettingKind::Integer:
        break;
    }
    const int64_t lowest = static_cast<int64_t>(key.minimum);
    // Stays at the bottom of the range, where a value is valid for ranges and choices alike. With
    // a minimum of 0, a current 7 gives 0 and a current 0 gives 1.
    return Value(now.toInteger() != lowest ? lowest : lowest + 1);
}

// Surrounds each test with a temporary sandbox, a recording synth and an engine of its own, and
// undoes what the test did to settings held outside the fixture.
class SettingsStoreTest : public ::testing::Test {
protected:
    SettingsStoreTest()
    {
        GetPlayerState();
        engine = std::make_unique<MySynthEngine>();
        // Reads some values through the engine, so the engine has to exist before the snapshot is
        // taken.
        original = memory();
    }
    ~SettingsStoreTest() override
    {
        // Has to come before the engine is released, because some settings are put back through
        // it.
        setMemory(original);
        // The snapshot does not cover the learned MIDI entries: they are three bytes long, and no
        // kind in the key table has that shape. They are therefore reset separately.
        InitMidiLearnTable();
        engine.reset();
        ShutdownOndrelSynth();
    }

    // Reads the live values through each key's own accessor, past any store or file, so a test can
    // compare what the program would really use.
    std::map<std::string, Value> memory() const
    {
        std::map<std::string, Value> values;
        for (const SettingKey& key : SettingKeys()) values[key.key] = key.current(engine.get());
        return values;
    }
    void setMemory(const std::map<std::string, Value>& values) const
    {
        // `values` must have an entry for each key in the table, since at() throws on a missing
        // one. Maps made by memory() or filled from the whole table meet this.
        for (const SettingKey& key : SettingKeys()) key.apply(engine.get(), values.at(key.key));
    }
    // Two UserDefaults made with the same name work on the same file, which is how a test plays a
    // restart. A different name gives a case a file of its own.
    std::string path(const std::string& name = "org.orvanta.Orvanta.plist") const { return sandbox.preferences() + "/" + name; }

    // A save, waited for: what the file holds after it is what the test reads.
    static bool Save(SettingsStore& store)
    {
        store.saveDefaults();
        // The save is only handed over by the line before; the result here tells whether it
        // landed. With a full disk it is false.
        return store.finishSaving();
    }

    // A launch: register, load, then the output kind after the MIDI set-up.
    void launch(fnd::UserDefaults& defaults, const SettingsDevice& device = {}) const
    {
        // The store lasts only for this call. What a test compares afterwards is what loading left
        // in the globals, the player state and the engine.
        SettingsStore store(defaults, engine.get());
        store.registerDefaults(device);
        store.loadDefaults();
        store.loadMoreDefaults();
    }

    fndtest::TemporarySandbox sandbox;
    synthkit_test::RecordingSynth synth;
    // Declared after `synth` and so destroyed before it; swapping the two would leave the
    // installation referring to a synth that is already gone.
    synthkit_test::RecordingSynth::Installed installed{synth};
    std::unique_ptr<MySynthEngine> engine;
    std::map<std::string, Value> original;
};

TEST_F(SettingsStoreTest, EveryKeyReadsItsRegisteredValueAndKeepsASavedOneAcrossARestart)
{
    std::map<std::string, Value> changed;
    // Derived from the key table, so a setting added there is tested without a change here.
    for (const SettingKey& key : SettingKeys()) changed[key.key] = Different(key, original.at(key.key));
    {
        // A fresh installation: whatever the memory holds when loading, the registered values come back.
        fnd::UserDefaults defaults(path());
        SettingsStore store(defaults, engine.get());
        store.registerDefaults({});
        // Must follow registration. Some keys register whatever the memory holds at that moment,
        // so changing it earlier would turn the changed values into the defaults.
        setMemory(changed);
        store.loadDefaults();
        store.loadMoreDefaults();
        for (const SettingKey& key : SettingKeys()) {
            // A key without a `registered` function takes its default from memory, which still
            // held the original value when registerDefaults ran. The others are asked with the
            // same empty device that was passed there.
            const Value registered = key.registered ? key.registered({}) : original.at(key.key);
            EXPECT_EQ(key.current(engine.get()), registered) << key.key;
        }
    }
    {
        fnd::UserDefaults defaults(path());
        SettingsStore store(defaults, engine.get());
        store.registerDefaults({});
        setMemory(changed);
        // Set by hand because setMemory does not reach these entries. Entry 4 stays assigned,
        // while entry 2 is assigned and then cleared, so that both outcomes go through the file.
        AssignMidiLearnEntry(4, 0xB0, 64, 127);
        AssignMidiLearnEntry(2, 0x90, 60, 100);
        ClearMidiLearnEntry(2);
        ASSERT_TRUE(Save(store));
    }
    // Wipes the saved values from memory. Without this the comparison after the restart would pass
    // even if nothing were loaded.
    setMemory(original);
    InitMidiLearnTable();

    fnd::UserDefaults restarted(path());
    // A cleared entry is written as three zero bytes, and loading must read those as "not set", as
    // checked below for entry 2.
    EXPECT_EQ(restarted.dataForKey("MidiInputCmd2"), (Value::Data{0, 0, 0}));
    launch(restarted);
    for (const SettingKey& key : SettingKeys()) EXPECT_EQ(key.current(engine.get()), changed.at(key.key)) << key.key;
    uint8_t status = 0, data1 = 0, data2 = 0;
    EXPECT_TRUE(GetMidiLearnEntry(4, status, data1, data2));
    EXPECT_EQ((std::array<int, 3>{status, data1, data2}), (std::array<int, 3>{0xB0, 64, 127}));
    EXPECT_FALSE(IsMidiLearnEntrySet(2));
    // The loaded click choice ("first bar only") is in force, not only stored.
    ASSERT_EQ(gWhenToPlayClick.load(), 1);
    EXPECT_EQ(GetPlayerState()->clickOn, 1);
    EXPECT_EQ(GetPlayerState()->clickMode, 1);
}

TEST_F(SettingsStoreTest, SavedFileHoldsEveryKeyUnderItsNameAndType)
{
    // Names and kinds as other programs and older files know them.
    const std::map<std::string, Value::Type> expected = [] {
        std::map<std::string, Value::Type> types;
        for (const char* k : {"FileDisplayType", "WhenToSaveEditFile", "WhenSongEnds", "SelectedDLSFile", "WhatMidiManager",
                              "LastSelectedCoreMIDIOutputDevice", "LastSelectedCoreMIDIInputDevice", "CharacterEncoding",
                              "TableViewFontSize", "WhenToPlayClick", "ClickVelocity", "ClickNoteBar", "ClickNoteBeat",
                              "AfterLoadingOptions", "DisplayBPMKeySignature", "WhereToStart", "MIDIInputIdleTimeOut",
                              "DelayBeforePlayback", "MasterFineTuneInCent", "AutoShowView", "PlayListSortType",
                              "MidiInputProgramMessagesMIDIChannel", "CoreMidiClickChannel", "MIDIThruChannel",
                              "ExternalScreenDisplayType", "FilesLeftNavBarDisplayFlags", "AutoDetectChordResolution",
                              "SelectedCoreMidiClickDevice", "WhatClickOutputUnit", "SoloMuteButtonsState", "SearchLineBreakMode",
                              "LyricsDisplayDelayMS", "CurrentHardwareIOBufferSizeBytes"})
            types[k] = Value::Type::Integer;
        for (const char* k : {"SelectionStartsPlayback", "ShowAllFiles", "AllowSleeping", "TopCueSliderDisplayBars",
                              "TopBarContainsLessTransportButtons", "MixWithOtherAudio", "MonitorMidiInputInBackground",
                              "UseMidiInputForSoftwareSynth", "MIDIClockOut", "SaveFileInOriginalTimeBase", "SplitScreenMode",
                              "DismissFullScreenAtSongEnd", "CloudSyncPlaylists", "MidiInputProgramMessagesOnOff", "AutoDetectChords",
                              "AutoDetectUseSimpleChords", "AutoDetectPreferEmbeddedChords", "AutoDetectUseAutomaticChordResolution",
                              "SearchInEveryFolder", "PrependFolderNamesWhenSearching", "RecentlyPlayedListAddFileFirst",
                              "MidiInputCheckSecondDataByte"})
            types[k] = Value::Type::Bool;
        for (const char* k : {"SynthVolume", "CoreMIDINoteOnVelocityFactor", "MIDIMasterReverbFactor"}) types[k] = Value::Type::Real;
        for (const char* k : {"DrumChannels", "MutedMIDIChannels", "RemapMIDIChannel"}) types[k] = Value::Type::Data;
        // Eleven entries, 0 to 10, are expected although this test assigns none: unused ones are
        // written too.
        for (int n = 0; n <= 10; ++n) types["MidiInputCmd" + std::to_string(n)] = Value::Type::Data;
        return types;
    }();

    fnd::UserDefaults defaults(path());
    SettingsStore store(defaults, engine.get());
    store.registerDefaults({});
    ASSERT_TRUE(Save(store));

    // Reads the property list itself, because a UserDefaults object also answers with registered
    // defaults and could hide a key that was never written.
    const std::optional<Value> file = fnd::ReadPropertyListFile(path());
    ASSERT_TRUE(file && file->asDictionary());
    std::map<std::string, Value::Type> saved;
    for (const auto& [key, value] : *file->asDictionary()) saved[key] = value.type();
    // Whole maps are compared, so an extra key fails just as a missing one or a changed type does.
    // A new setting needs its name in the lists above.
    EXPECT_EQ(saved, expected);
}

TEST_F(SettingsStoreTest, HandEditedValuesAreHeldToWhatTheirSettingCanHold)
{
    const Value::Data identity = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    Value::Data remapBeyondChannels = identity;
    // One byte beyond 15 is enough to have the whole table refused: the expected result is the
    // identity, not a table with that byte clamped.
    remapBeyondChannels[3] = 20;
    struct Case {
        const char* key;
        Value stored;
        Value loaded;
    };
    // A number in a range is cut to a whole number and held to the nearest end: 7.9 loads as 7,
    // 300 as 127. A choice has to match exactly, so a chord resolution of 4.5 gives the default 1
    // instead of 4. Byte tables need their full length, which is why three drum bytes give the
    // default with only index 9 set. The default for WhenSongEnds is read from memory while this
    // table is built, before a case has loaded anything.
    const Case cases[] = {
        {"CharacterEncoding", Value(20), Value(15)},
        {"CharacterEncoding", Value(-3), Value(0)},
        {"CharacterEncoding", Value(7.9), Value(7)},
        {"FilesLeftNavBarDisplayFlags", Value(9), Value(7)},
        {"FilesLeftNavBarDisplayFlags", Value(-1), Value(7)},
        {"FilesLeftNavBarDisplayFlags", Value(5), Value(5)},
        // A choice that names nothing, or a value of another kind: the registered default.
        {"WhenSongEnds", Value(9), Value(gWhenSongEnds.load())},
        {"FileDisplayType", Value("sequence"), Value(2)},
        {"CoreMidiClickChannel", Value(Value::Array{Value(3)}), Value(9)},
        {"SelectionStartsPlayback", Value(Value::Data{1}), Value(true)},
        {"DrumChannels", Value(Value::Data{0, 0, 1}), Value(Value::Data{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0})},
        {"RemapMIDIChannel", Value(remapBeyondChannels), Value(identity)},
        {"SynthVolume", Value(std::nan("")), Value(0.7)},
        // Numbers beyond what the setting holds: the nearest end.
        {"SynthVolume", Value(5.0), Value(1.0)},
        {"ClickVelocity", Value(300), Value(127)},
        {"MasterFineTuneInCent", Value(-5000), Value(-100)},
        {"MIDIInputIdleTimeOut", Value(1e20), Value(2147483647)},
        {"SelectedCoreMidiClickDevice", Value(int64_t{-9000000000}), Value(-1)},
        // Text and numbers as the platform reads them.
        {"TableViewFontSize", Value("24"), Value(24)},
        {"ShowAllFiles", Value(5), Value(true)},
        {"ShowAllFiles", Value("YES"), Value(true)},
        {"DelayBeforePlayback", Value(-4), Value(0)},
        {"WhatMidiManager", Value(2), Value(3)},
        {"WhatMidiManager", Value(1), Value(1)},
        // Choices of four buttons states and of four chord resolutions.
        {"SoloMuteButtonsState", Value(3), Value(3)},
        {"SoloMuteButtonsState", Value(7), Value(0)},
        {"SoloMuteButtonsState", Value(-1), Value(0)},
        {"AutoDetectChordResolution", Value(8), Value(8)},
        {"AutoDetectChordResolution", Value(2), Value(2)},
        {"AutoDetectChordResolution", Value(3), Value(1)},
        {"AutoDetectChordResolution", Value(16), Value(1)},
        {"AutoDetectChordResolution", Value(0), Value(1)},
        {"AutoDetectChordResolution", Value(4.5), Value(1)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " stored as " + ::testing::PrintToString(c.stored));
        // Some defaults are registered from memory, so the value loaded by the previous case would
        // otherwise become the default of this one.
        setMemory(original);
        // A numbered file for each case keeps a value stored by one out of the next.
        fnd::UserDefaults defaults(path("case" + std::to_string(n++) + ".plist"));
        // No save is needed in between, as launch() loads from this same object.
        defaults.setObject(c.key, c.stored);
        launch(defaults);
        EXPECT_EQ(Key(c.key).current(engine.get()), c.loaded);
    }
}

TEST_F(SettingsStoreTest, DamagedPreferencesFileLeavesTheDefaultsAndIsReplacedByTheNextSave)
{
    // The text breaks off inside the key element, so it is not a complete property list.
    sandbox.writeFile("Library/Preferences/org.orvanta.Orvanta.plist", "<?xml version=\"1.0\"?><plist><dict><key>TableViewFontSize");
    // Set before registration, because the font size registers as it stands. That makes 26 the
    // default to expect once the damaged file has yielded nothing.
    gTableViewFontSize = 26;
    {
        fnd::UserDefaults defaults(path());
        SettingsStore store(defaults, engine.get());
        store.registerDefaults({});
        store.loadDefaults();
        EXPECT_EQ(gTableViewFontSize, 26);
        gTableViewFontSize = 28;
        ASSERT_TRUE(Save(store));
    }
    // A fresh object has to parse the file again, so finding 28 shows that the damaged text was
    // replaced and not added to.
    EXPECT_EQ(fnd::UserDefaults(path()).integerForKey("TableViewFontSize"), 28);
}

TEST_F(SettingsStoreTest, FreshInstallationTakesItsTellingDefaultsFromTheDevice)
{
    struct Case {
        const char* profile;
        bool multiCore;
        int bpmKeySignature, filesBarFlags, ioBuffer;
    };
    for (const Case& c : {Case{"ipad", true, 3, 7, 128}, Case{"iphone", false, 0, 6, 256}}) {
        SCOPED_TRACE(c.profile);
        // The profile has to be set before SettingsDevice::Current() is called, which reads the
        // device as it is at that moment.
        ui::Device::current().setProfile(*ui::Device::profileNamed(c.profile));
        SettingsDevice device = SettingsDevice::Current();
        // Overrides what was found on the machine running the tests, so the expected numbers do
        // not depend on its processor.
        device.multiCore = c.multiCore;
        EXPECT_EQ(device.isPad, std::string(c.profile) == "ipad");

        fnd::UserDefaults defaults(path(std::string(c.profile) + ".plist"));
        launch(defaults, device);
        EXPECT_EQ(gDisplayBPMKeySignature, c.bpmKeySignature);
        EXPECT_EQ(gFilesLeftNavBarDisplayFlags, c.filesBarFlags);
        EXPECT_EQ(gCurrentHardwareIOBufferSizeBytes, c.ioBuffer);
    }
    // The device is shared by the whole process and is not part of the fixture's snapshot, so it
    // is set to a known profile for the tests that follow.
    ui::Device::current().setProfile(*ui::Device::profileNamed("ipad"));
}

TEST_F(SettingsStoreTest, AValueHeldForOneRunIsNotSavedUntilTheSettingChanges)
{
    fnd::UserDefaults defaults(path());
    defaults.setInteger("DisplayBPMKeySignature", 3);
    SettingsStore store(defaults, engine.get());
    store.registerDefaults({});
    store.loadDefaults();
    // Takes effect in memory at once, while the stored 3 stays the user's choice.
    store.holdForThisRun("DisplayBPMKeySignature", Value(0));
    EXPECT_EQ(gDisplayBPMKeySignature, 0);
    // Memory still equals the held 0, so this save must leave the 3 in the file alone.
    ASSERT_TRUE(Save(store));
    EXPECT_EQ(fnd::UserDefaults(path()).integerForKey("DisplayBPMKeySignature"), 3);
    // Differs from the held value, which marks it as the user's choice and ends the hold with the
    // next save.
    gDisplayBPMKeySignature = 1;   // chosen
    ASSERT_TRUE(Save(store));
    EXPECT_EQ(fnd::UserDefaults(path()).integerForKey("DisplayBPMKeySignature"), 1);
    // The same number that was held earlier, yet now it must be written. A store that went on
    // comparing with 0 after the hold had ended would leave the 1 in the file.
    gDisplayBPMKeySignature = 0;   // chosen too, now that it is the user's own
    ASSERT_TRUE(Save(store));
    EXPECT_EQ(fnd::UserDefaults(path()).integerForKey("DisplayBPMKeySignature"), 0);
}

TEST_F(SettingsStoreTest, FixedDefaultsIgnoreWhatTheMemoryHoldsAtRegistration)
{
    // Each of these settings is moved away from its fixed default, so a registration that copied
    // memory would show up below.
    gCharacterEncoding = 5;
    gLastSelectedCoreMIDIInputDevice = 2;
    gLastSelectedCoreMIDIOutputDevice.store(4);
    gExternalScreenDisplayType = 2;
    gAutoDetectChords = 1;
    gAutoDetectUseSimpleChords = 0;
    gAutoDetectChordResolution = 4;
    engine->setMidiManager(kOutputCoreMIDI);
    gTableViewFontSize = 30;  // registered as it stands

    fnd::UserDefaults defaults(path());
    // The store is a temporary and is gone after this line; the registered values stay behind in
    // `defaults`.
    SettingsStore(defaults, engine.get()).registerDefaults({});
    const std::map<std::string, Value> registered = {
        {"CharacterEncoding", Value(0)},       {"LastSelectedCoreMIDIInputDevice", Value(-1)},
        {"LastSelectedCoreMIDIOutputDevice", Value(0)}, {"ExternalScreenDisplayType", Value(0)},
        {"AutoDetectChords", Value(false)},    {"AutoDetectUseSimpleChords", Value(true)},
        {"AutoDetectChordResolution", Value(1)}, {"WhatMidiManager", Value(3)},
        {"TableViewFontSize", Value(30)},
    };
    // Nothing was stored in this test's new sandbox, so objectForKey can answer only with the
    // registered value.
    for (const auto& [key, value] : registered) EXPECT_EQ(defaults.objectForKey(key), value) << key;
}

TEST_F(SettingsStoreTest, ResigningActiveAndTerminatingSaveTheMemory)
{
    fnd::UserDefaults defaults(path());
    SettingsStore store(defaults, engine.get());
    store.registerDefaults({});
    store.loadDefaults();
    store.saveOnResignActiveAndTerminate();
    ui::Application& app = ui::Application::shared();
    app.becomeActive();

    // Three changes in three homes: a global, the engine and the player state. A save has to
    // collect from each of them.
    gTableViewFontSize = 31;
    engine->setDelayBeforePlaybackSec(12);
    GetPlayerState()->alwaysMutedChannels[5] = 1;
    // A new object has no registered defaults, so a null here means that the file does not hold
    // the key.
    EXPECT_TRUE(fnd::UserDefaults(path()).objectForKey("TableViewFontSize").isNull()) << "nothing saved before resigning";
    app.resignActive();
    // Resigning only starts the save. Without this wait the file could be read before the
    // background write is done.
    store.finishSaving();
    {
        fnd::UserDefaults onDisk(path());
        EXPECT_EQ(onDisk.integerForKey("TableViewFontSize"), 31);
        EXPECT_EQ(onDisk.integerForKey("DelayBeforePlayback"), 12);
        EXPECT_EQ(onDisk.dataForKey("MutedMIDIChannels").at(5), 1);
        // Compared as doubles: 0.7 held as a float and simply widened would be about 0.69999999,
        // and this check would fail.
        EXPECT_EQ(onDisk.doubleForKey("SynthVolume"), 0.7) << "a float is written as the number the user set";
    }
    gWhenSongEnds.store(4);
    // As terminate() would, without ending the run loop of the tests after this one;
    // the program may end on return, so the save has landed by then.
    fnd::NotificationCenter::defaultCenter().post(ui::kApplicationWillTerminateNotification, &app);
    // Read with no finishSaving() in between, so a termination that merely queued its save could
    // fail here.
    EXPECT_EQ(fnd::UserDefaults(path()).integerForKey("WhenSongEnds"), 4);
}

// A setting changed in a session survives the program being killed: the file
// is written half a second after the first change, one write for a burst.
TEST_F(SettingsStoreTest, AChangeIsWrittenWithinASecondWithTheOthersOfItsBurst)
{
    // Drives the save delay by hand, so the pauses below are exact and cost no real time.
    fndtest::VirtualTime time;
    fnd::UserDefaults defaults(path());
    SettingsStore store(defaults, engine.get());
    store.registerDefaults({});
    store.loadDefaults();
    store.saveSoonAfterChanges();
    // What another keeper of settings puts into the defaults goes with them.
    fnd::ObserverToken keeper = fnd::NotificationCenter::defaultCenter().addObserver(
        kSettingsWillBeSavedNotification, nullptr, [&](const fnd::Notification&) { defaults.setInteger("KeptElsewhere", 7); });
    auto onDisk = [&] {
        // Virtual time fires the timer, but the write itself runs on a real background thread and
        // has to be waited for separately.
        fnd::BackgroundFileWriter::shared().drain();
        return fnd::UserDefaults(path());
    };

    gTableViewFontSize = 31;
    NoteSettingsChanged();
    time.runMs(300);
    EXPECT_TRUE(onDisk().objectForKey("TableViewFontSize").isNull()) << "not yet";
    gWhenSongEnds.store(4);
    NoteSettingsChanged();
    // Now 550 ms after the first change but only 250 ms after the second. A delay that started
    // afresh with each change would not have run out yet, so this tells the two behaviours apart.
    time.runMs(250);
    EXPECT_EQ(onDisk().integerForKey("TableViewFontSize"), 31);
    EXPECT_EQ(onDisk().integerForKey("WhenSongEnds"), 4) << "the later change went with the first";
    EXPECT_EQ(onDisk().integerForKey("KeptElsewhere"), 7);
    EXPECT_FALSE(store.isSavePending());

    // A change of the defaults themselves (the main screen's folder colour) is one too.
    defaults.setInteger("FilesViewFolderColor", 3);
    EXPECT_TRUE(store.isSavePending());
    time.runMs(550);
    EXPECT_EQ(onDisk().integerForKey("FilesViewFolderColor"), 3);
    // Saving puts values into the same defaults object that is being watched. If those counted as
    // changes, each save would schedule the next one without end.
    EXPECT_FALSE(store.isSavePending()) << "its own writes are no new change";
}

// A disk that is full loses nothing silently: the user hears why, once, on
// the main thread, and again only after a save has worked in between.
TEST_F(SettingsStoreTest, AFailedSaveIsToldOnceWithTheReason)
{
    fnd::UserDefaults defaults(path());
    SettingsStore store(defaults, engine.get());
    store.registerDefaults({});
    std::vector<std::string> told;
    store.setSaveFailureHandler([&](const std::string& reason) {
        EXPECT_TRUE(fnd::RunLoop::isMainThread());
        told.push_back(reason);
    });
    // Keeps the expected error message out of the test's output and lets it be checked at the end.
    testing::internal::CaptureStderr();
    fnd::SetWriteFunctionForTesting(&fndtest::DiskFullWrite);
    gTableViewFontSize = 32;
    store.saveDefaults();
    // The handler is called on the main thread, so the run loop has to turn for the failure to
    // arrive.
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !told.empty(); }, 20)) << "told once the writer has tried";
    gTableViewFontSize = 33;
    // A second failure in a row: the save reports false, but the user must not be told again.
    EXPECT_FALSE(Save(store));
    // The replacement holds for the whole process, and a failing ASSERT leaves the test at once,
    // so the real write function is put back before the next one.
    fnd::SetWriteFunctionForTesting(nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("No space left on device"), std::string::npos) << told[0];
    // This success is what allows the next failure to be told again.
    ASSERT_TRUE(Save(store));
    EXPECT_EQ(fnd::UserDefaults(path()).integerForKey("TableViewFontSize"), 33);
    gTableViewFontSize = 34;
    fnd::SetWriteFunctionForTesting(&fndtest::DiskFullWrite);
    EXPECT_FALSE(Save(store));
    fnd::SetWriteFunctionForTesting(nullptr);
    const std::string printed = testing::internal::GetCapturedStderr();
    // The first and third failures make two; the second was kept quiet. The loop is not turned by
    // the test after the last save, so the telling must be done when finishSaving() returns.
    EXPECT_EQ(told.size(), 2u);
    EXPECT_NE(printed.find("UserDefaults: cannot write"), std::string::npos) << printed;
}

TEST_F(SettingsStoreTest, WithoutAnEngineItsDelayIsKeptInTheFileAndTheOutputKindStillLoads)
{
    {
        fnd::UserDefaults defaults(path());
        defaults.setInteger("DelayBeforePlayback", 9);
        defaults.setInteger("WhatMidiManager", kOutputCoreMIDI);
        // The fixture still has an engine, but this store is given none and so cannot read or set
        // the delay kept there.
        SettingsStore store(defaults, nullptr);
        store.registerDefaults({});
        store.loadDefaults();
        store.loadMoreDefaults();
        // Loaded into the global even though there is no engine to switch over.
        EXPECT_EQ(gWhatMidiManager.load(), kOutputCoreMIDI);
        ASSERT_TRUE(Save(store));
    }
    // The save cannot ask an engine for the delay, so it must leave the stored 9 as it is rather
    // than write a 0 or a default over it.
    EXPECT_EQ(fnd::UserDefaults(path()).integerForKey("DelayBeforePlayback"), 9);
}

} // namespace
