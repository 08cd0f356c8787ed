// The sound output, MIDI device, MIDI thru and sound bank screens, from the
// Settings screen of the running program, with virtual MIDI endpoints in
// place of the ALSA sequencer's ports (this machine has no sequencer).

#include "SettingsFixture.h"

#include "engine/CMidiInput.h"
#include "engine/EngineSettings.h"
#include "engine/MyMIDIInput.h"
#include "engine/MySynthEngine.h"
#include "engine/PlayerState.h"
#include "library/FilesViewController.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/FileManager.h"
#include "platform/midi/AlsaSequencer.h"
#include "platform/midi/VirtualEndpoints.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "settings/MidiDeviceScreens.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "widgets/MyTableViewSliderCell.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class MidiDeviceScreensTest : public settingstest::SettingsFixture {
protected:
    // A SoundFont file in Documents that names itself `name`.
    std::string bank(const std::string& file, const std::string& name)
    {
        // Each chunk is a four-letter tag, a little-endian 32-bit length and the body. Only the
        // lowest length byte is filled in, so names must stay short: the outer length is the
        // name's length plus 25 and has to fit in one byte. The name's own length counts its
        // closing zero, so "Alpha" gives 6.
        const std::string inam = "INAM" + std::string(1, char(name.size() + 1)) + std::string(3, '\0') + name + std::string(1, '\0');
        // The list length covers the "INFO" tag and the name chunk, but not its own eight-byte
        // head. For "Alpha" the name chunk is 4 + 4 + 6 = 14 bytes, so the length is 18.
        const std::string list = "LIST" + std::string(1, char(inam.size() + 4)) + std::string(3, '\0') + "INFO" + inam;
        // For "Alpha" the list is 26 bytes, and with the four bytes of "sfbk" the outer length
        // becomes 30. The return value is what the tests later hand to the engine as the bank's
        // path.
        return sandbox.writeFile("Documents/" + file, "RIFF" + std::string(1, char(list.size() + 4)) + std::string(3, '\0') + "sfbk" + list);
    }

    MyTableViewSliderCell& slider(ui::IndexPath ip)
    {
        // A table has cells for rows on display, so the row is scrolled to the middle and the
        // layout settled before its cell is asked for. The result is dereferenced unchecked.
        top().tableView()->scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::Middle, false);
        ui().settle();
        // The cast to a reference throws std::bad_cast when the row holds another kind of cell, so
        // a wrong index path ends the test instead of giving a wrong slider.
        return dynamic_cast<MyTableViewSliderCell&>(*top().tableView()->cellForRowAtIndexPath(ip));
    }
};

TEST(MidiDeviceSliders, BufferFramesAndIdleTimeOut)
{
    // Slider steps are powers of two above 64 frames: 64 is step 0, 128 is step 1, and 1024 = 64 *
    // 16 is step 4, the last one.
    EXPECT_EQ(BufferSizeToSliderValue(64), 0);
    EXPECT_EQ(BufferSizeToSliderValue(1024), 4);
    // A failed query leaves 0 frames: held to 64, not log2(0).
    EXPECT_EQ(BufferSizeToSliderValue(0), 0);
    // About a million frames would be step 14, and is held to the slider's end.
    EXPECT_EQ(BufferSizeToSliderValue(1 << 20), 4);
    // The slider gives fractions while it is dragged. 2.4 goes to the nearest step, 2, and 64 * 4
    // is 256 frames.
    EXPECT_EQ(SliderValueToBufferSize(2.4f), 256);
    EXPECT_EQ(SliderValueToBufferSize(9), 1024);
    // NaN compares false with everything, so a plain range check can let it through. It has to
    // come out as the smallest buffer.
    EXPECT_EQ(SliderValueToBufferSize(NAN), 64);
    EXPECT_EQ(UsableSampleRate(0), 44100.0) << "a failed rate query gives no division by zero";
    EXPECT_EQ(UsableSampleRate(48000), 48000.0);

    // The ends of the idle slider are half an hour and three hours, in seconds.
    EXPECT_EQ(IdleSliderValueToSeconds(0), 1800);
    EXPECT_EQ(IdleSliderValueToSeconds(1), 10800);
    // Truncated, 1980 s shown again became 1979.
    for (int32_t seconds : {1980, 3600, 5430, 10799})
        EXPECT_EQ(IdleSliderValueToSeconds(SecondsToIdleSliderValue(seconds)), seconds) << seconds;
}

TEST_F(MidiDeviceScreensTest, TheBufferSizeShowsItsDurationAndIsStoredWhenTheFingerLifts)
{
    // The sound output screen is there where MIDI is.
    auto port = midi::VirtualDestination::create({"Port", "Port", ""});
    // 64 frames at 44100 Hz last 1.45 ms and 1024 frames last 23.2 ms, shown with one decimal. The
    // iPad spells the unit out and the iPhone shortens it.
    for (auto [device, shortest, longest] : {std::tuple{"ipad", "1.5 milliseconds", "23.2 milliseconds"}, std::tuple{"iphone", "1.5 ms", "23.2 ms"}}) {
        SCOPED_TRACE(device);
        launch(device);
        // The start value differs from both slider ends used below, so a store that comes too
        // early shows. It also undoes the 1024 that the first device's round leaves in the global.
        gCurrentHardwareIOBufferSizeBytes = 128;
        openSettings();
        ASSERT_TRUE(tapRow("Output Type"));
        ASSERT_EQ(topClass(), "SelectSoundOutputViewController");
        EXPECT_TRUE(top().navigationItem().rightBarButtonItems().empty()) << "no Done button of its own";
        EXPECT_EQ(checkedRows(), std::vector<std::string>{"Internal Software Synth"});
        MyTableViewSliderCell& cell = slider({1, 0});
        // The value is set and the screen's handler called directly, in place of a drag. The
        // handler renews the duration text and leaves the stored size alone.
        cell.slider().setValue(0);
        top().myTableViewSliderCellEventValueChanged(cell);
        EXPECT_EQ(cell.detailTextLabel()->text(), shortest);
        cell.slider().setValue(4);
        top().myTableViewSliderCellEventValueChanged(cell);
        EXPECT_EQ(cell.detailTextLabel()->text(), longest);
        EXPECT_NE(gCurrentHardwareIOBufferSizeBytes, 1024) << "nothing is stored while the finger is down";
        // The count is taken just before the finger lifts, so earlier openings of the output do
        // not matter and exactly one more must follow.
        const size_t opened = synth.openedBufferFrames().size();
        top().myTableViewSliderCelllEventTouchUp(cell);
        EXPECT_EQ(gCurrentHardwareIOBufferSizeBytes, 1024);
        // The audio session is asked for a duration, not for frames: 1024 / 44100 is about 0.02322
        // s. The tolerance allows for rounding in the division.
        EXPECT_NEAR(audio::Session::shared().preferredIOBufferDuration(), 1024 / 44100.0, 1e-6);
        ASSERT_EQ(synth.openedBufferFrames().size(), opened + 1) << "the output is opened again at once";
        EXPECT_EQ(synth.openedBufferFrames().back(), 1024);
        EXPECT_EQ(savedPreferences().integerForKey("CurrentHardwareIOBufferSizeBytes"), 1024);
    }
}

TEST_F(MidiDeviceScreensTest, MidiInputRowsApplyOnlyWithASource)
{
    // With a source present but not chosen, the screen lists it and still keeps the rows that
    // depend on a connection grey.
    auto keys = midi::VirtualSource::create({"Keys", "Keys", ""});
    launch();
    // The time-out is stored in seconds and shown in minutes, so 3600 has to read "60" further
    // down.
    gMIDIInputIdleTimeOut = 3600;
    openSettings();
    ASSERT_TRUE(tapRow("MIDI Input Device"));
    ASSERT_EQ(topClass(), "SelectCoreMidiInputViewController");
    EXPECT_EQ(checkedRows(1), std::vector<std::string>{"Disabled"});
    if (!midi::IsAlsaSequencerAvailable()) {
        EXPECT_NE(top().sections()[1].footer.find("There is no ALSA MIDI sequencer on this computer"), std::string::npos);
    }
    // "Channel 1" is the thru row, which takes its title from its value. The lookup is asserted
    // first because the optional index path is dereferenced on the next line.
    for (const char* row : {"Channel 1", "Configure", "Monitor MIDI Input", "Minutes"}) {
        ASSERT_TRUE(top().indexPathOfRow(row)) << row;
        EXPECT_FALSE(top().rowAt(*top().indexPathOfRow(row))->enabled) << row;
    }
    // The tap helper reports success for a grey row too, so it is the unchanged top screen that
    // proves the row did nothing.
    ASSERT_TRUE(tapRow("Configure"));
    EXPECT_EQ(topClass(), "SelectCoreMidiInputViewController") << "a grey row takes no touch";

    ASSERT_TRUE(tapRow("Keys"));
    // The new source is expected at the end of the list, so its index is the count less one. Other
    // sources on the computer do not upset the test.
    EXPECT_EQ(gLastSelectedCoreMIDIInputDevice, g_theIOSMidiInput.GetNumberOfSources() - 1);
    EXPECT_EQ(g_theIOSMidiInput.ConnectedSource(), gLastSelectedCoreMIDIInputDevice);
    EXPECT_TRUE(top().rowAt(*top().indexPathOfRow("Configure"))->enabled);
    EXPECT_FALSE(top().rowAt(*top().indexPathOfRow("Minutes"))->enabled) << "only while monitoring in the background";
    EXPECT_EQ(slider(*top().indexPathOfRow("Minutes")).detailTextLabel()->text(), "60");

    // The warning about the battery comes once per screen.
    ASSERT_TRUE(toggleSwitch("Monitor MIDI Input"));
    EXPECT_TRUE(gMonitorMidiInputInBackground);
    EXPECT_NE(ui().findByTitle("Only enable if you really are going to use MIDI input in background since Orvanta then will stay "
                               "active also when it enters background. This will increase battery use."),
              nullptr);
    // The alert is closed before the switch is touched again.
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    // Off and on again: the second switching on is the case that must not bring the alert back.
    ASSERT_TRUE(toggleSwitch("Monitor MIDI Input"));
    ASSERT_TRUE(toggleSwitch("Monitor MIDI Input"));
    EXPECT_EQ(ui().findByTitle("OK"), nullptr);
    EXPECT_TRUE(top().rowAt(*top().indexPathOfRow("Minutes"))->enabled);
    MyTableViewSliderCell& idle = slider(*top().indexPathOfRow("Minutes"));
    // The far end of the slider is 10800 s, which reads as 180 minutes.
    idle.slider().setValue(1);
    top().myTableViewSliderCellEventValueChanged(idle);
    EXPECT_EQ(gMIDIInputIdleTimeOut, 10800);
    EXPECT_EQ(idle.detailTextLabel()->text(), "180");

    // MIDI thru: "Off" is 16.
    ASSERT_TRUE(tapRow("Channel 1"));
    ASSERT_EQ(topClass(), "MidiThruChannelViewController");
    // Channels are stored from 0, so the row for channel 4 stores 3. The 16 stored for "Off" is
    // the first number past the channels.
    ASSERT_TRUE(tapRow("MIDI Channel 4"));
    EXPECT_EQ(GetPlayerState()->midiThruChannel.load(), 3);
    ASSERT_TRUE(tapRow("Off"));
    EXPECT_EQ(GetPlayerState()->midiThruChannel.load(), 16);
    // A real channel is chosen last, so that the row title and the saved value, 1, differ from
    // both "Off" and the start.
    ASSERT_TRUE(tapRow("MIDI Channel 2"));
    back();
    EXPECT_TRUE(top().indexPathOfRow("Channel 2"));

    // Read while "Keys" is still chosen, because the taps on "Disabled" below set the device index
    // to -1.
    fnd::UserDefaults saved = savedPreferences();
    EXPECT_EQ(saved.integerForKey("LastSelectedCoreMIDIInputDevice"), gLastSelectedCoreMIDIInputDevice);
    EXPECT_TRUE(saved.boolForKey("MonitorMidiInputInBackground"));
    EXPECT_EQ(saved.integerForKey("MIDIInputIdleTimeOut"), 10800);
    EXPECT_EQ(saved.integerForKey("MIDIThruChannel"), 1);

    // Choosing "Disabled" has to clear both the remembered index and the live connection. -1
    // stands for no source in each.
    ASSERT_TRUE(tapRow("Disabled"));
    EXPECT_EQ(gLastSelectedCoreMIDIInputDevice, -1);
    EXPECT_EQ(g_theIOSMidiInput.ConnectedSource(), -1);
    ASSERT_TRUE(tapRow("Sound Module"));
    EXPECT_EQ(gUseMidiInputForSoftwareSynth.load(), 1);
}

TEST_F(MidiDeviceScreensTest, AStoredThruChannelOutsideTheListMarksNone)
{
    auto keys = midi::VirtualSource::create({"Keys", "Keys", ""});
    openSettings();
    // 200 is neither a channel, 0 to 15, nor the 16 of "Off". The row above reads it as "Off",
    // while the list it opens checks nothing.
    GetPlayerState()->midiThruChannel.store(200);
    ASSERT_TRUE(tapRow("MIDI Input Device"));
    ASSERT_TRUE(tapRow("Keys"));
    ASSERT_TRUE(tapRow("Off"));  // a value past the channels reads as off
    ASSERT_EQ(topClass(), "MidiThruChannelViewController");
    EXPECT_TRUE(checkedRows().empty());
    // The input object is global and outlives the test, so it is disconnected before the source
    // leaves scope.
    g_theIOSMidiInput.DisconnectSource();
}

TEST_F(MidiDeviceScreensTest, BanksCanBeDeletedExceptTheBuiltInAndTheChosenOne)
{
    launch();
    MySynthEngine& engine = *delegate->mySynthEngine();
    const std::string a = bank("a.sf2", "Alpha"), b = bank("b.sf2", "Beta"), c = bank("c.sf2", "Gamma");
    // The engine puts the built-in bank in front of the files: Default is 0, Alpha 1, Beta 2 and
    // Gamma 3. Row numbers in section 0 are the same indexes.
    engine.updateDLSFileArray({a, b, c});
    gSelectedDLSFile = 2;
    openSettings();
    EXPECT_EQ(detailOf("DLS File"), "Beta");
    ASSERT_TRUE(tapRow("DLS File"));
    ASSERT_EQ(topClass(), "SelectDLSFileViewController");
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"Beta"});
    EXPECT_EQ(top().sections()[1].header, "Explanation");
    EXPECT_EQ(top().sections()[1].rows[0].helpPage, "DLSHelp");
    // The edit rules are asked of the data source directly, as the table would ask before it
    // offers a delete.
    ui::TableView& table = *top().tableView();
    EXPECT_FALSE(table.dataSource()->canEditRowAtIndexPath(table, {0, 0})) << "the built-in bank";
    EXPECT_FALSE(table.dataSource()->canEditRowAtIndexPath(table, {0, 2})) << "the bank in use";
    EXPECT_TRUE(table.dataSource()->canEditRowAtIndexPath(table, {0, 1}));

    // Edit, then delete "Alpha", which lies before the chosen bank.
    ASSERT_TRUE(ui().tapTitle("Edit"));
    EXPECT_TRUE(table.isEditing());
    // Called in place of a press on the row's delete button. Four banks become three and Beta
    // moves from index 2 to 1, so the stored index has to move with it.
    table.dataSource()->commitEditingStyle(table, ui::TableViewCellEditingStyle::Delete, {0, 1});
    ui().settle();
    EXPECT_FALSE(fnd::FileManager::fileExists(a));
    EXPECT_TRUE(FilesViewController::preventKQueueMonitoring()) << "the folder watch ignores this change";
    EXPECT_EQ(engine.getDLSArray().size(), 3u);
    EXPECT_EQ(gSelectedDLSFile, 1) << "the same bank stays chosen";
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"Beta"});
    ASSERT_TRUE(ui().tapTitle("Done"));
    EXPECT_FALSE(table.isEditing()) << "Done while editing ends the editing";
    // The same button closes Settings when no editing is going on. Here the settings stack must
    // still be presented.
    EXPECT_EQ(mainScreen().presentedViewController().get(), &settingsStack());

    // Gamma was index 3 before the delete and is 2 now, so a list that was not renewed would pick
    // the wrong bank or none.
    ASSERT_TRUE(tapRow("Gamma"));
    EXPECT_EQ(gSelectedDLSFile, 2);
    EXPECT_EQ(synth.banks().back(), c);
    EXPECT_EQ(savedPreferences().integerForKey("SelectedDLSFile"), 2);
}

// The chosen bank is a bank, not a row: a delete that also drops a file that
// no longer reads as a bank leaves it chosen, and a bank that fails to load
// hands the choice (and the check mark) to the built-in one.
TEST_F(MidiDeviceScreensTest, TheChosenBankStaysItselfAndADamagedOneGivesWayToTheBuiltIn)
{
    launch();
    MySynthEngine& engine = *delegate->mySynthEngine();
    const std::string a = bank("a.sf2", "Alpha"), x = bank("x.sf2", "Chi"), b = bank("b.sf2", "Beta"), c = bank("c.sf2", "Gamma");
    engine.updateDLSFileArray({a, x, b, c});
    // Default is 0, Alpha 1, Chi 2, Beta 3 and Gamma 4, so 3 is Beta.
    gSelectedDLSFile = 3;
    openSettings();
    ASSERT_TRUE(tapRow("DLS File"));
    ASSERT_EQ(checkedRows(), std::vector<std::string>{"Beta"});
    sandbox.writeFile("Documents/x.sf2", "overwritten since the list was read");
    ui::TableView& table = *top().tableView();
    // Deleting Alpha makes the list be read again, and Chi drops out with it. Beta moves from 3 to
    // 1, so taking one off the index would give 2, which is Gamma by then.
    table.dataSource()->commitEditingStyle(table, ui::TableViewCellEditingStyle::Delete, {0, 1});
    ui().settle();
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"Beta"});
    // Compared by path, since the index alone would not tell which bank it stands for.
    EXPECT_EQ(engine.getDLSArray().at(static_cast<size_t>(gSelectedDLSFile)).filePath, b);

    synth.damagedBank = c;
    ASSERT_TRUE(tapRow("Gamma"));
    ui().settle();
    EXPECT_NE(ui().findByTitle("The sound bank could not be loaded."), nullptr);
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"Default"});
    // The fallback is really loaded into the synth, not just checked in the list.
    EXPECT_EQ(synth.banks().back(), engine.getDLSArray()[0].filePath);
    back();
    EXPECT_EQ(detailOf("DLS File"), "Default");
    EXPECT_EQ(savedPreferences().integerForKey("SelectedDLSFile"), 0) << "the damaged bank is not what the next start loads";
}

} // namespace
