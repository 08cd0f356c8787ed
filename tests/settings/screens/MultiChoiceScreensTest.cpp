// The flag lists and the channel remapping, from the Settings screen of the
// running program (while a song plays: settings/threaded).

#include "SettingsFixture.h"

#include "engine/CMidiOutput.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "library/FilesViewController.h"
#include "platform/midi/VirtualEndpoints.h"
#include "platform/ui/NavigationController.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/SongStore.h"
#include "support/foundation/NotificationRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Taps rows that switch single flags on and off and compares the check marks with the stored
// state, which is an array of channel flags, a bit mask or a remapping table. Changes reach the
// player state or the global at the tap, while the notice to the Files screen waits until the user
// goes back. The remapping tests first switch the engine to MIDI output with a virtual destination
// present, since they reach their screen through the MIDI output row.
class MultiChoiceScreensTest : public settingstest::SettingsFixture {};

TEST_F(MultiChoiceScreensTest, DrumChannelsToggleAndSelectAllOrNone)
{
    openSettings();
    ASSERT_TRUE(tapRow("Drum Channel"));
    ASSERT_EQ(topClass(), "DrumChannelsViewController");
    // Channel 10 is the drum channel at the start. Rows count channels from 1 and the array from
    // 0, so it is element 9.
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"MIDI Channel 10"});
    ASSERT_TRUE(tapRow("MIDI Channel 2"));
    EXPECT_EQ(GetPlayerState()->drumChannels[1].load(), 1);
    EXPECT_EQ(checkedRows(), (std::vector<std::string>{"MIDI Channel 2", "MIDI Channel 10"}));
    ASSERT_TRUE(ui().tapTitle("Select All"));
    ui().settle();
    EXPECT_EQ(checkedRows().size(), 16u);
    ASSERT_TRUE(ui().tapTitle("Deselect All"));
    ui().settle();
    EXPECT_TRUE(checkedRows().empty());
    // Starting from an empty list, these two taps leave exactly elements 9 and 10 set, which the
    // saved bytes are checked against below.
    ASSERT_TRUE(tapRow("MIDI Channel 10"));
    ASSERT_TRUE(tapRow("MIDI Channel 11"));
    back();
    EXPECT_EQ(top().rowAt(*top().indexPathOfRow("Drum Channels"))->detail, "Multiple") << "two or more: plural title";

    const fnd::Value saved = savedPreferences().objectForKey("DrumChannels");
    // A null pointer means the value is not stored as data. The test has to stop here, because the
    // loop reads sixteen bytes through it.
    ASSERT_NE(saved.asData(), nullptr);
    for (int c = 0; c < 16; ++c) EXPECT_EQ((*saved.asData())[c], c == 9 || c == 10 ? 1 : 0) << c;
}

TEST_F(MultiChoiceScreensTest, FilesBarButtonsAreAnnouncedWhenTheUserLeaves)
{
    launch("iphone");
    // 6 is Import (4) plus Export (2). Adding the playlist button (1) gives 7, and taking Export
    // away leaves 5.
    gFilesLeftNavBarDisplayFlags = 6;
    openSettings();
    ASSERT_TRUE(tapRow("Files View Bar Buttons"));
    // Created once the screen is open, so the count starts at zero for the taps that follow.
    fndtest::NotificationRecorder changed(kFilesViewLeftNavBarButtonsChanged);
    EXPECT_EQ(checkedRows(), (std::vector<std::string>{"Import", "Export"}));
    ASSERT_TRUE(tapRow("Add to Playlist"));
    ASSERT_TRUE(tapRow("Export"));
    EXPECT_EQ(gFilesLeftNavBarDisplayFlags, 5);
    EXPECT_EQ(changed.count(), 0u) << "the Files screen rebuilds its bar once, when the user is done here";
    back();
    EXPECT_EQ(changed.count(), 1u);
    EXPECT_EQ(savedPreferences().integerForKey("FilesLeftNavBarDisplayFlags"), 5);

    ASSERT_TRUE(tapRow("After Loading a File"));
    ASSERT_TRUE(tapRow("Insert Missing MIDI Controllers"));
    // The tap takes one flag away. The 1 that remains is the flag for resetting the controllers,
    // as the row's detail text shows after going back.
    EXPECT_EQ(gAfterLoadingOptions, 1);
    back();
    EXPECT_EQ(detailOf("After Loading a File"), "Reset MIDI Controllers");
    EXPECT_EQ(savedPreferences().integerForKey("AfterLoadingOptions"), 1);
}

TEST_F(MultiChoiceScreensTest, LeavingTheChannelChoiceUnchangedChangesNothing)
{
    auto module = midi::VirtualDestination::create({"Sound Module", "Sound Module", ""});
    launch();
    delegate->mySynthEngine()->setMidiManager(kOutputCoreMIDI);
    openSettings();
    ASSERT_TRUE(tapRow("MIDI Output Device"));
    ASSERT_TRUE(tapRow("Remapping"));
    // Two ways out are tried: leaving the list of channels at once, and opening one channel's
    // choice and leaving it without a tap.
    back();
    ASSERT_TRUE(tapRow("Remapping"));
    ASSERT_TRUE(tapRow("Remap MIDI Channel 3"));
    back();
    // An untouched table maps each channel to itself, so element c holds c.
    for (int c = 0; c < 16; ++c) EXPECT_EQ(GetPlayerState()->channelRemap[c].load(), c);
}

TEST_F(MultiChoiceScreensTest, ResettingTheRemappingAsksFirst)
{
    auto module = midi::VirtualDestination::create({"Sound Module", "Sound Module", ""});
    launch();
    delegate->mySynthEngine()->setMidiManager(kOutputCoreMIDI);
    // Element 0 set to 4 sends channel 1 to channel 5, since both sides count from 0.
    GetPlayerState()->channelRemap[0].store(4);
    openSettings();
    ASSERT_TRUE(tapRow("MIDI Output Device"));
    ASSERT_TRUE(tapRow("Remapping"));
    EXPECT_EQ(detailOf("Remap MIDI Channel 1"), "To Channel 5");
    ASSERT_TRUE(ui().tapTitle("Reset"));
    // "No" closes the alert and keeps the mapping, so the button has to be tapped again to reach
    // "Yes".
    ASSERT_TRUE(ui().pressAlertButton("No"));
    EXPECT_EQ(GetPlayerState()->channelRemap[0].load(), 4);
    ASSERT_TRUE(ui().tapTitle("Reset"));
    ASSERT_TRUE(ui().pressAlertButton("Yes"));
    ui().settle();
    // Reset means the identity mapping, not a cleared one. For channel 1 that happens to be 0, and
    // the row then reads "To Channel 1".
    EXPECT_EQ(GetPlayerState()->channelRemap[0].load(), 0);
    EXPECT_EQ(detailOf("Remap MIDI Channel 1"), "To Channel 1");
}

} // namespace
