// The metronome screens, from the Settings screen of the running program: the
// click mode reaches the engine, a note tapped while stopped is heard, and the
// click's MIDI destination and channel.

#include "SettingsFixture.h"

#include "engine/CMidiOutput.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "platform/midi/AlsaSequencer.h"
#include "platform/midi/VirtualEndpoints.h"
#include "platform/ui/TableView.h"
#include "settings/MetronomeScreens.h"
#include "songmodel/MusicNames.h"

#include <gtest/gtest.h>

namespace {

// Follows each metronome choice from its row into the player state that the engine reads, and on
// into the preferences. Notes are checked by the bytes that reach the recorded synth, so those
// tests clear the record before a tap and advance the clock to see the note end. The MIDI rows
// depend on the click output chosen first: they stay grey until the click is sent to MIDI, and
// from then on the click uses their channel.
class MetronomeScreensTest : public settingstest::SettingsFixture {
protected:
    void openMetronome()
    {
        openSettings();
        ASSERT_TRUE(tapRow("Metronome"));
        ASSERT_EQ(topClass(), "MetronomeViewController");
    }
};

TEST_F(MetronomeScreensTest, TheModeTurnsTheClickOnAndOff)
{
    openMetronome();
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"Disabled"});
    ASSERT_TRUE(tapRow("Always On"));
    EXPECT_EQ(gWhenToPlayClick.load(), 3);
    // One choice sets two things, the mode number and a separate on/off flag. "Always On" gives
    // mode 3 with the flag at 1, and "Disabled" must bring the flag back to 0.
    EXPECT_EQ(GetPlayerState()->clickOn.load(), 1);
    ASSERT_TRUE(tapRow("First Two Bars Only"));
    EXPECT_EQ(GetPlayerState()->clickMode.load(), 2);
    EXPECT_EQ(savedPreferences().integerForKey("WhenToPlayClick"), 2);
    ASSERT_TRUE(tapRow("Disabled"));
    EXPECT_EQ(GetPlayerState()->clickOn.load(), 0);
    back();
    EXPECT_EQ(detailOf("Metronome"), "Disabled");
}

TEST_F(MetronomeScreensTest, TheScreenStandsAlikeOnEveryVisit)
{
    openMetronome();
    // Asks for the top screen's table on each call, so after the screen is closed and opened again
    // it measures the new one and not the old.
    auto sections = [this] {
        std::vector<gfx::Rect> out;
        ui::TableView& table = *top().tableView();
        for (int s = 0; s < table.numberOfSections(); ++s) out.push_back(table.rectForSection(s));
        return out;
    };
    const auto first = sections();
    // Its explanation is measured at the width the screen is shown at, from the first visit on.
    ASSERT_TRUE(tapRow("Velocity"));
    back();
    EXPECT_EQ(sections(), first) << "back from a screen it pushed";
    back();
    ASSERT_TRUE(tapRow("Metronome"));
    EXPECT_EQ(sections(), first) << "opened again";
}

TEST_F(MetronomeScreensTest, ANoteTappedWhileStoppedIsHeardBriefly)
{
    openMetronome();
    EXPECT_EQ(detailOf("Bar Sound"), DrumNoteName(67));
    ASSERT_TRUE(tapRow("Bar Sound"));
    ASSERT_EQ(topClass(), "ClickNoteViewController");
    EXPECT_EQ(top().sections()[0].rows.size(), 47u);
    EXPECT_EQ(checkedRows(), std::vector<std::string>{DrumNoteName(67)});
    // Empties the record so that only the messages caused by the next tap are compared.
    synth.clear();
    ASSERT_TRUE(tapRow(DrumNoteName(56)));
    EXPECT_EQ(GetPlayerState()->clickBarNote.load(), 56);
    // A note-on status byte is 0x90 with the channel in its low four bits, so channel index 9
    // would give 0x99.
    const uint8_t on = static_cast<uint8_t>(0x90 | GetPlayerState()->clickChannel.load());
    EXPECT_EQ(synth.messageBytes(), (std::vector<std::vector<uint8_t>>{{on, 56, 127}}));
    // 40 ms is just past the 30 ms the note lasts. It ends with a second note-on at velocity 0,
    // which MIDI treats as a note-off.
    ui().advanceMs(40);
    EXPECT_EQ(synth.messageBytes(), (std::vector<std::vector<uint8_t>>{{on, 56, 127}, {on, 56, 0}})) << "ended 30 ms later";
    synth.clear();
    // The setting does not change on this tap, yet the note must sound again: two messages, the
    // start and the end.
    ASSERT_TRUE(tapRow(DrumNoteName(56)));
    ui().advanceMs(40);
    EXPECT_EQ(synth.messageBytes().size(), 2u) << "the chosen note is heard again too";
    back();
    EXPECT_EQ(detailOf("Bar Sound"), DrumNoteName(56));
    EXPECT_EQ(savedPreferences().integerForKey("ClickNoteBar"), 56);

    // A note outside the percussion rows marks none.
    GetPlayerState()->clickBeatNote.store(20);
    ASSERT_TRUE(tapRow("Beat Sound"));
    EXPECT_TRUE(checkedRows().empty());
}

TEST_F(MetronomeScreensTest, AVelocityWithoutItsRowMarksNoneAndTheNearestRowStoresItsOwn)
{
    GetPlayerState();
    openMetronome();
    GetPlayerState()->clickVelocity.store(100);
    ASSERT_TRUE(tapRow("Velocity"));
    ASSERT_EQ(topClass(), "ClickVelocityViewController");
    // The rows go down in steps of 5, so 100 falls between 102 and 97. Opening the list must not
    // round it to either of them.
    EXPECT_TRUE(checkedRows().empty()) << "100 is not among 127, 122, ... 77";
    ASSERT_TRUE(tapRow("102"));
    EXPECT_EQ(GetPlayerState()->clickVelocity.load(), 102);
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"102"});
    back();
    EXPECT_EQ(detailOf("Velocity"), "102");
    EXPECT_EQ(savedPreferences().integerForKey("ClickVelocity"), 102);
}

TEST_F(MetronomeScreensTest, TheMidiRowsApplyOnlyToAClickSentToMidi)
{
    // Both destinations are created before the launch and held in locals for the whole test, so
    // the program finds them and keeps finding them.
    auto first = midi::VirtualDestination::create({"Drum Machine", "Drum Machine", ""});
    auto second = midi::VirtualDestination::create({"Click Box", "Click Box", ""});
    launch();
    // The test relies on the order of creation: Click Box is the last destination and Drum Machine
    // the one before it, at last - 1.
    const int32_t last = g_theMidiOutput.GetNumberOfDestinations() - 1;
    // Points beyond the list on purpose. With two destinations, last is 1 and the stored index 5,
    // which opening the Click Output screen must bring back to 1.
    gSelectedCoreMidiClickDevice.store(last + 4);
    openMetronome();
    ASSERT_TRUE(tapRow("Click Output"));
    ASSERT_EQ(topClass(), "ClickOutputTypeViewController");
    EXPECT_EQ(top().sections()[0].rows[0].text, "Same As Output Type (Internal Synth)");
    EXPECT_EQ(gSelectedCoreMidiClickDevice.load(), last) << "held to the last destination and stored back";
    EXPECT_EQ(detailOf("MIDI Click Output"), "Click Box");
    EXPECT_FALSE(top().rowAt(*top().indexPathOfRow("MIDI Click Output"))->enabled);
    // The tap itself succeeds even on a grey row, so the class of the top screen is what shows
    // that nothing opened.
    ASSERT_TRUE(tapRow("MIDI Click Channel"));
    EXPECT_EQ(topClass(), "ClickOutputTypeViewController") << "a grey row does nothing";

    ASSERT_TRUE(tapRow("MIDI Output"));
    EXPECT_EQ(gWhatClickOutputUnit.load(), 2);
    EXPECT_TRUE(top().rowAt(*top().indexPathOfRow("MIDI Click Output"))->enabled);
    // Choosing MIDI must also switch the channel in the player state, or the click would go on
    // using the channel it had for the internal synth.
    EXPECT_EQ(GetPlayerState()->clickChannel.load(), gCoreMidiClickChannel.load()) << "the click now goes out on its MIDI channel";

    ASSERT_TRUE(tapRow("MIDI Click Output"));
    ASSERT_EQ(topClass(), "SelectMidiClickOutputViewController");
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"Click Box"});
    ASSERT_TRUE(tapRow("Drum Machine"));
    EXPECT_EQ(gSelectedCoreMidiClickDevice.load(), last - 1);
    back();
    ASSERT_TRUE(tapRow("MIDI Click Channel"));
    ASSERT_EQ(topClass(), "ClickChannelViewController");
    // Rows count channels from 1 and the setting counts from 0, so "MIDI Channel 3" is stored as
    // 2.
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"MIDI Channel 10"});
    ASSERT_TRUE(tapRow("MIDI Channel 3"));
    EXPECT_EQ(gCoreMidiClickChannel.load(), 2);
    // The new channel reaches the player state at once because the click is already going to MIDI.
    EXPECT_EQ(GetPlayerState()->clickChannel.load(), 2);
    back();
    EXPECT_EQ(detailOf("MIDI Click Channel"), "MIDI Channel 3");
    back();
    EXPECT_EQ(detailOf("Click Output"), "MIDI Output");

    fnd::UserDefaults saved = savedPreferences();
    EXPECT_EQ(saved.integerForKey("WhatClickOutputUnit"), 2);
    EXPECT_EQ(saved.integerForKey("SelectedCoreMidiClickDevice"), last - 1);
    EXPECT_EQ(saved.integerForKey("CoreMidiClickChannel"), 2);
}

// Without MIDI the click cannot be sent to it: the row says why and keeps
// the click where it was.
TEST_F(MetronomeScreensTest, WithoutAMidiSequencerTheClickIsNotSentToMidi)
{
    // The refusal can only be seen where no MIDI is present, so the test is skipped on machines
    // that have it.
    if (midi::IsMidiAvailable()) GTEST_SKIP() << "this machine has MIDI";
    openMetronome();
    ASSERT_TRUE(tapRow("Click Output"));
    ASSERT_TRUE(tapRow("MIDI Output"));
    // The refused choice leaves 0 in the setting, and the check mark must stay on that row too,
    // not on the one tapped.
    EXPECT_EQ(gWhatClickOutputUnit.load(), 0);
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"Same As Output Type (Internal Synth)"});
    ASSERT_NE(ui().findByTitle("MIDI output is not available."), nullptr);
    ASSERT_TRUE(ui().pressAlertButton("OK"));
}

} // namespace
