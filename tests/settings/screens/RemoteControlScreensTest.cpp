// The remote-control screens, from the Settings screen of the running
// program (a message learned from a MIDI source: settings/threaded).

#include "SettingsFixture.h"

#include "engine/MidiLearnTable.h"
#include "engine/MyMIDIInput.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/midi/VirtualEndpoints.h"
#include "settings/RemoteControlScreens.h"

#include <gtest/gtest.h>

namespace {

// Feeds MIDI messages to the learning screen by posting the notification it listens for, then
// checks the text in its rows and the learn table behind them. openConfigure() walks from a fresh
// start to that screen, a tap on a command makes it the one being learned, and receive() delivers
// a message to it. The choice of program change channel is kept in two globals, one for on or off
// and one for the channel. The message texts and the order of commands are tested without a
// screen.
class RemoteControlScreensTest : public settingstest::SettingsFixture {
protected:
    // The order matters: the source is there before the program starts, the table is cleared
    // before the screen reads it, and "Pedal" is chosen before "Configure", which is grey without
    // a source. A failed assertion in here returns to the test, which then goes on.
    void openConfigure()
    {
        source = midi::VirtualSource::create({"Pedal", "Pedal", ""});
        launch();
        ClearMidiLearnTable();
        openSettings();
        ASSERT_TRUE(tapRow("MIDI Input Device"));
        ASSERT_TRUE(tapRow("Pedal"));
        ASSERT_TRUE(tapRow("Configure"));
        ASSERT_EQ(topClass(), "MidiInputRoutingsViewController");
    }
    // What the MIDI input posts for each message while the screen listens.
    void receive(uint8_t status, uint8_t byte1, uint8_t byte2)
    {
        // The keys and the three number values are the form in which the screen expects a message.
        fnd::Value::Dictionary message{{"status", fnd::Value(status)}, {"byte1", fnd::Value(byte1)}, {"byte2", fnd::Value(byte2)}};
        fnd::NotificationCenter::defaultCenter().post({kMidiLearnNotification, nullptr, fnd::Value(std::move(message))});
        ui().settle();
    }
    // A member and not a local, so that the source outlives openConfigure() and stays until the
    // fixture is destroyed.
    std::shared_ptr<midi::VirtualSource> source;
};

TEST(RemoteCommandTexts, MessagesReadAsTheirKind)
{
    // The high half of the status byte is the kind and the low half the channel counted from 0, so
    // 0x95 is a Note On for channel 6. A Note On with velocity 0 reads as Note Off, as MIDI
    // defines it. Program change and aftertouch carry a single data byte, so the third byte is
    // left out of their texts.
    const std::pair<std::array<uint8_t, 3>, const char*> cases[] = {
        {{0xB0, 64, 127}, "Control Change - channel 1 CC 64 value 127"},
        {{0x95, 60, 0}, "Note Off - channel 6 note 60 velocity 0"},
        {{0x95, 60, 90}, "Note On - channel 6 note 60 velocity 90"},
        {{0x8F, 61, 64}, "Note Off - channel 16 note 61 velocity 64"},
        {{0xA2, 10, 20}, "Poly Key Pressure - channel 3 note 10 velocity 20"},
        {{0xC3, 7, 0}, "Program Change - channel 4 program 7"},
        {{0xD0, 33, 0}, "Aftertouch - channel 1 pressure 33"},
        {{0xE1, 0, 64}, "Pitch Bend Change - channel 2 LSB 0 MSB 64"},
    };
    for (const auto& [m, text] : cases) EXPECT_EQ(MIDIMessageToString(m[0], m[1], m[2]), text);
    // Status bytes from 0xF0 up belong to no channel and give no text.
    EXPECT_EQ(MIDIMessageToString(0xF8, 0, 0), std::nullopt);
    // Rows and commands convert both ways. An unknown command number, such as 42, falls back to
    // row 0.
    EXPECT_EQ(RemoteCommandOfRow(0), kMidiLearnStart);
    EXPECT_EQ(RemoteCommandOfRow(2), kMidiLearnPauseContinue);
    EXPECT_EQ(RowOfRemoteCommand(kMidiLearnNextSong), 5);
    EXPECT_EQ(RowOfRemoteCommand(42), 0);
}

TEST_F(RemoteControlScreensTest, AControllerSendingOnEveryChannelIsWarnedAbout)
{
    openConfigure();
    ASSERT_TRUE(tapRow("Start"));
    // The same controller and value on channels 1 to 15, status bytes 0xB0 to 0xBE. One channel
    // short of all sixteen brings no warning.
    for (uint8_t channel = 0; channel < 15; ++channel) receive(static_cast<uint8_t>(0xB0 | channel), 7, 100);
    EXPECT_EQ(top().sections()[3].footer, "No info.");
    // 0xBF is channel 16, which completes the set.
    receive(0xBF, 7, 100);
    EXPECT_EQ(top().sections()[3].footer, "It seems you are sending every single MIDI message on all 16 MIDI channels.\n"
                                          "This is bad, please set your control unit to single channel mode.");
    // The seen messages start afresh: one more message does not warn again.
    receive(0xB0, 8, 100);
    EXPECT_EQ(top().sections()[3].footer, "No info.");
    // The command keeps the last message received, so the new controller 8 has replaced the
    // earlier 7.
    EXPECT_EQ(detailOf("Start"), "Control Change - channel 1 CC 8 value 100");
}

TEST_F(RemoteControlScreensTest, ResetAsksAndClearsEveryCommandAndTheSongChoice)
{
    openConfigure();
    // The tap selects the command that the next messages are stored for.
    ASSERT_TRUE(tapRow("Previous Song"));
    receive(0x90, 36, 100);
    EXPECT_EQ(detailOf("Previous Song"), "Note On - channel 1 note 36 velocity 100");
    // Switched on by hand, so that the reset has something to clear besides the learned command.
    gMidiInputProgramMessagesOnOff.store(1);
    ASSERT_TRUE(ui().tapTitle("Reset"));
    ASSERT_TRUE(ui().pressAlertButton("No"));
    EXPECT_TRUE(IsMidiLearnEntrySet(kMidiLearnPreviousSong));
    ASSERT_TRUE(ui().tapTitle("Reset"));
    ASSERT_TRUE(ui().pressAlertButton("Yes"));
    ui().settle();
    EXPECT_FALSE(IsMidiLearnEntrySet(kMidiLearnPreviousSong));
    EXPECT_EQ(gMidiInputProgramMessagesOnOff.load(), 0);
    EXPECT_EQ(detailOf("Previous Song"), "No MIDI command");

    // A swipe clears one command.
    receive(0xB2, 1, 2);
    ASSERT_TRUE(IsMidiLearnEntrySet(kMidiLearnPreviousSong));
    ui::TableView& table = *top().tableView();
    // Stands for the swipe and the press on delete. The row is looked up by title, so its position
    // may change.
    table.dataSource()->commitEditingStyle(table, ui::TableViewCellEditingStyle::Delete, *top().indexPathOfRow("Previous Song"));
    EXPECT_FALSE(IsMidiLearnEntrySet(kMidiLearnPreviousSong));

    ASSERT_TRUE(toggleSwitch("Check Second Data Byte"));
    EXPECT_EQ(MidiLearnCheckSecondDataByte(), true);
    EXPECT_TRUE(savedPreferences().boolForKey(kMidiLearnCheckSecondDataByteKey));
}

TEST_F(RemoteControlScreensTest, ProgramChangeChoiceKeepsItsChannelWhenOff)
{
    openConfigure();
    EXPECT_TRUE(top().indexPathOfRow("Off"));
    ASSERT_TRUE(tapRow("Off"));
    ASSERT_EQ(topClass(), "MidiInputProgramChangeViewController");
    EXPECT_EQ(gMidiLearnModeActive.load(), 0) << "learning stops while another screen is above";
    // "Off", "Any Channel" and the sixteen channels.
    EXPECT_EQ(top().sections()[0].rows.size(), 18u);
    ASSERT_TRUE(tapRow("MIDI Channel 3"));
    EXPECT_EQ(gMidiInputProgramMessagesOnOff.load(), 1);
    // Channel 3 is stored as 2, counted from 0, and choosing a channel also switches the messages
    // on.
    EXPECT_EQ(gMidiInputProgramMessagesMIDIChannel.load(), 2);
    ASSERT_TRUE(tapRow("Off"));
    EXPECT_EQ(gMidiInputProgramMessagesOnOff.load(), 0);
    EXPECT_EQ(gMidiInputProgramMessagesMIDIChannel.load(), 2) << "the channel stays for next time";
    ASSERT_TRUE(tapRow("Any Channel"));
    // 16 is the first number past the channels and stands for all of them. The switch, off since
    // the tap before, is on again, as the saved value shows.
    EXPECT_EQ(gMidiInputProgramMessagesMIDIChannel.load(), 16);
    back();
    EXPECT_EQ(gMidiLearnModeActive.load(), 1) << "and starts again when the user comes back";
    EXPECT_TRUE(top().indexPathOfRow("Any Channel"));
    fnd::UserDefaults saved = savedPreferences();
    EXPECT_TRUE(saved.boolForKey("MidiInputProgramMessagesOnOff"));
    EXPECT_EQ(saved.integerForKey("MidiInputProgramMessagesMIDIChannel"), 16);
}

} // namespace
