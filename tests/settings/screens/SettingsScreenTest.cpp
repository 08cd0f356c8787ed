// The Settings screen of the running program: every row of its seven
// sections as it shows, the device differences, the search-mode guard, the
// switches, the sliders and the rows of the last section.

#include "SettingsFixture.h"

#include "engine/CMidiInput.h"
#include "engine/CMidiOutput.h"
#include "engine/EngineSettings.h"
#include "engine/MyMIDIInput.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "library/CloudPlaylistMirror.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/RunLoop.h"
#include "platform/mail/MailComposeViewController.h"
#include "platform/mail/Outbox.h"
#include "platform/midi/AlsaSequencer.h"
#include "platform/midi/VirtualEndpoints.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Slider.h"
#include "player/PlayerOptions.h"
#include "player/PlayerViewController.h"
#include "settings/MidiDeviceScreens.h"
#include "settings/SettingsViewController.h"
#include "settings/SupportMail.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/LyricSettings.h"
#include "songmodel/MidiFileReader.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/ui/DesktopHandler.h"
#include "widgets/MyTableViewSliderCell.h"
#include "widgets/MyTableViewSwitchCell.h"
#include "widgets/WebViewController.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <chrono>
#include <regex>

namespace {

// Reads rows and drags sliders on whichever settings screen is on top. Both cell lookups scroll
// the row to the middle of the table without animation and let the interface settle before they
// fetch the cell, so a row far down the list is laid out by the time a test reads or touches it.
// The tests then compare what the screen shows with the program's own state and with the
// preferences it has saved.
class SettingsScreenTest : public settingstest::SettingsFixture {
protected:
    // What a row shows on screen: its value, a switch's state, a slider's label.
    std::string shown(ui::IndexPath ip)
    {
        ui::TableView& table = *top().tableView();
        table.scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::Middle, false);
        ui().settle();
        auto cell = table.cellForRowAtIndexPath(ip);
        // A missing cell comes back as a text that matches no expected value, so the comparison
        // fails with a readable message and nothing is dereferenced.
        if (!cell) return "(no cell)";
        // The switch is looked for before the detail label, since its state takes the place of a
        // text. A slider's row goes on to the last line, where its label, for example "100 %", is
        // the detail text.
        if (auto* sw = dynamic_cast<MyTableViewSwitchCell*>(cell.get())) return sw->theSwitch().isOn() ? "on" : "off";
        return cell->detailTextLabel() ? cell->detailTextLabel()->text() : "";
    }
    // Finds a slider's row by its localised title. The row must exist and hold a slider: the index
    // path is dereferenced unchecked, and the cast to a reference throws std::bad_cast for another
    // kind of cell. The reference does not keep the cell alive, so the tests fetch it again after
    // a drag and do not hold on to it.
    MyTableViewSliderCell& sliderCell(const std::string& title)
    {
        auto ip = *top().indexPathOfRow(fnd::Localized(title));
        top().tableView()->scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::Middle, false);
        ui().settle();
        return dynamic_cast<MyTableViewSliderCell&>(*top().tableView()->cellForRowAtIndexPath(ip));
    }
    // Drags the slider's thumb to a position 0..1 of its track, as a finger
    // would; the finger stays down unless `lift` (its id is returned).
    int slideTo(MyTableViewSliderCell& cell, float position, bool lift = true)
    {
        ui::Slider& slider = cell.slider();
        const gfx::Rect trackInSlider = slider.trackRectForBounds(slider.bounds());
        // The thumb's place follows from the slider's present value, so it is measured before the
        // touch. Thumb and track are both converted from the slider's coordinates to the window's,
        // in which the finger moves.
        const gfx::Rect thumb =
            slider.convertRectToView(slider.thumbRectForBounds(slider.bounds(), trackInSlider, slider.value()), nullptr);
        const gfx::Rect track = slider.convertRectToView(trackInSlider, nullptr);
        const int finger = ui().touchDown(thumb.center());
        // With a track that starts at x = 100 and is 200 wide, position 0.52 takes the finger to x
        // = 204. The height stays that of the thumb, so the drag is purely horizontal.
        ui().touchMove(finger, {track.x() + position * track.width(), thumb.midY()});
        if (lift) ui().touchUp(finger);
        ui().settle();
        return finger;
    }
};

// Texts that went through the localisation table never show a key of the
// lower-case explanation kind or an unfilled placeholder.
void ExpectNoRawKey(const std::string& text)
{
    // Two or more groups of lower-case letters or digits joined by underscores, as in
    // "synth_volume_explanation". The whole text has to have this form, so "off", an empty text or
    // a sentence that merely contains such a word passes.
    static const std::regex explanationKey("[a-z0-9]+(_[a-z0-9]+)+");
    EXPECT_FALSE(std::regex_match(text, explanationKey)) << text;
    EXPECT_EQ(text.find("%@"), std::string::npos) << text;
    EXPECT_EQ(text.find("%d"), std::string::npos) << text;
}

struct RowCase {
    const char* title;
    std::string value;  // as shown; "on"/"off" for a switch
};

// Goes through the whole table on both devices and compares headers, titles and values with a list
// of expected rows. The list is built anew for each device, because a few values differ between
// them and the phone lacks two of the rows.
TEST_F(SettingsScreenTest, EveryRowOfTheSevenSectionsShowsItsTitleAndValue)
{
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        const bool pad = std::string(device) == "ipad";
        launch(device);
        openSettings();
        PlayerOptions& options = player().options();
        const int visible = options.curSelectedVisibleChannelsSetting();
        // The expected channel counts are asked of the options for the current setting and not
        // written down. What this row checks is therefore how the two numbers are put into words,
        // not the numbers themselves.
        const std::string channels = "Portrait " + std::to_string(options.numVisibleChannelsPortraitForSetting(visible)) +
                                     " / Landscape " + std::to_string(options.numVisibleChannelsLandscapeForSetting(visible));
        // The order matters here: section s and row r of this list are compared with section s and
        // row r of the table, so a row added to the screen has to be added at the same place.
        std::vector<std::pair<const char*, std::vector<RowCase>>> sections = {
            {"Appearance - Files / Playlists",
             {{"Display", "Sequence - File Name"},
              {"Display BPM / Key Signature", "Both"},
              {"Show All Files", "off"},
              {"Files / Playlists Font Size", "20"},
              {"Files View Bar Buttons", pad ? "Multiple" : "Multiple"},
              {"Playlist File Sorting", "No Sorting"}}},
            {"Appearance - Mixer / Lyrics",
             {{"Lyrics Display Type", "Full Page"},
              {"Lyric Lines", "Portrait 18 / Landscape 12"},
              {"Character Set", "English (Windows Latin 1)"},
              {"Chord Display", "On"},
              {"Show MIDI Markers", "on"},
              {"Visible Mixer Channels", channels},
              {"Solo - Mute Buttons", "Show Both"},
              {"Colors", "Select"}}},
            {"Appearance - Various",
             {{"Start Playback Automatically Shows", "Current View"},
              {"Dismiss Full Screen at Song End", "off"},
              {"Split Screen Mode", "Off"},
              {"External Screen Shows", "Lyrics / Chords"},
              {"Top Bar Slider Display", "Time"},
              {"Top Bar Contains", "Play and Previous/Next Buttons"}}},
            {"Player",
             {{"When Selecting a Song", "Start Playing Automatically"},
              {"When Song Ends", "Select Next Song"},
              {"After Loading a File", "Multiple Options"},
              {"Start Playback From", "First Bar"},
              {"Delay Playback", "Never"},
              {"Save Edited File", "Ask First"},
              {"Save File in Original Time Base", "off"},
              {"Drum Channel", "MIDI Channel 10"},
              {"Always Mute Channel", "No Selected"},
              {"Metronome", "Disabled"}}},
            {"Sound",
             {{"Output Type", "Internal Software Synth"},
              {"DLS File", "Default"},
              {"Fine Tuning", pad ? "0 Cent" : "0"},
              {"Reverb Level", "100 %"},
              {"Synth Volume", "70 %"}}},
            {"Other Settings",
             {{"Search in", "Current Folder Only"},
              {"MIDI Input Device", "No device selected"},
              {"Allow Sleep", "on"},
              {"Sync Playlists", "off"}}},
            {"Info", {{"Help", ""}, {"About", ""}, {"Send an email to Halmira", ""}, {"Visit the Orvanta Home Page", ""}}},
        };
        if (!pad) {
            // The 3.5-inch phone has no room for the BPM and key column, nor a split screen.
            auto& files = sections[0].second;
            // These two removals go by position: index 1 is "Display BPM / Key Signature" here,
            // and index 2 is "Split Screen Mode" below. A row put in before either of them shifts
            // the index.
            files.erase(files.begin() + 1);
            auto& various = sections[2].second;
            various.erase(various.begin() + 2);
        }
        ui::TableView& table = *top().tableView();
        // Asserted and not merely expected, as the loops index both lists by the same numbers. The
        // row count of a section is asserted below for the same reason.
        ASSERT_EQ(table.numberOfSections(), 7);
        for (int s = 0; s < 7; ++s) {
            const auto& [header, rows] = sections[static_cast<size_t>(s)];
            EXPECT_EQ(top().sections()[static_cast<size_t>(s)].header, header);
            ExpectNoRawKey(top().sections()[static_cast<size_t>(s)].footer);
            ASSERT_EQ(table.numberOfRowsInSection(s), static_cast<int>(rows.size())) << header;
            for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
                SCOPED_TRACE(rows[static_cast<size_t>(r)].title);
                EXPECT_EQ(top().rowAt({s, r})->text, rows[static_cast<size_t>(r)].title);
                const std::string value = shown({s, r});
                EXPECT_EQ(value, rows[static_cast<size_t>(r)].value);
                ExpectNoRawKey(value);
            }
        }
        // Section 4 is "Sound". With the internal synth its footer explains the volume; with MIDI
        // output the next test finds the note velocity explained in the same place.
        EXPECT_EQ(top().sections()[4].footer, fnd::Localized("synth_volume_explanation"));
    }
}

TEST_F(SettingsScreenTest, WithMidiOutputTheSoundSectionNamesTheDeviceAndTheNoteVelocity)
{
    // Created before the launch and held until the test ends, so there is at least one destination
    // for the row to name.
    auto destination = midi::VirtualDestination::create({"Piano", "Piano", ""});
    launch();
    delegate->mySynthEngine()->setMidiManager(kOutputCoreMIDI);
    // The number has to lie past the last destination for the check to mean something: with two
    // destinations, 5 is held to index 1, and that 1 is written back to the setting.
    gLastSelectedCoreMIDIOutputDevice.store(5);
    openSettings();
    const int index = g_theMidiOutput.GetNumberOfDestinations() - 1;
    EXPECT_EQ(detailOf("MIDI Output Device"), g_theMidiOutput.GetDestinationName(index));
    EXPECT_EQ(gLastSelectedCoreMIDIOutputDevice.load(), index) << "held to the last destination and stored back";
    EXPECT_TRUE(top().indexPathOfRow("Note Velocity"));
    EXPECT_EQ(top().sections()[4].footer, fnd::Localized("core_midi_note_velocity_explanation"));
    // An index of -1 stands for no choice. It must not be held to a destination as the 5 was, so
    // the row names none after the reload.
    gLastSelectedCoreMIDIOutputDevice.store(-1);
    top().reload();
    EXPECT_EQ(detailOf("MIDI Output Device"), "No device selected");
}

// No ALSA sequencer, no MIDI output: the program says why where it is asked
// for, and a MIDI output chosen on another machine gives way to the synth.
TEST_F(SettingsScreenTest, WithoutAMidiSequencerTheMidiOutputIsNotOfferedAndAStoredChoiceFallsBack)
{
    if (midi::IsMidiAvailable()) GTEST_SKIP() << "this machine has MIDI";
    // Stored before the launch, since the choice has to be there when the program starts and finds
    // no sequencer.
    fnd::UserDefaults::standard().setInteger("WhatMidiManager", kOutputCoreMIDI);
    launch();
    EXPECT_FALSE(gCoreMIDIAvailable);
    EXPECT_EQ(delegate->mySynthEngine()->midiManager(), kOutputSynth);
    ASSERT_NE(ui().findByTitle("MIDI output is not available."), nullptr) << "said at the start";
    EXPECT_NE(ui().findAll([](const ui::View& v) {
                      return v.accessibilityTitle().find("start Orvanta again and choose MIDI Output under Output Type") != std::string::npos;
                  }).size(),
              0u) << "the synth is kept: the MIDI output is chosen again once there is a sequencer";
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    // Saving takes two steps here: the virtual clock is run on so that a delayed save falls due,
    // then the background writer is drained so that the file is complete before it is read.
    time.runMs(600);
    fnd::BackgroundFileWriter::shared().drain();
    // A second UserDefaults object is opened on the same path, so the value comes from the file,
    // as it will at the next start, and not from the values the running program holds in memory.
    EXPECT_EQ(fnd::UserDefaults(fnd::UserDefaults::standard().path()).integerForKey("WhatMidiManager"), kOutputSynth)
        << "said once: the next start plays on the synth without a word";

    // The output screen still opens: it holds the synth's buffer size, and
    // says why the MIDI choice is grey.
    openSettings();
    EXPECT_EQ(detailOf("Output Type"), "Internal Software Synth");
    ASSERT_TRUE(tapRow("Output Type"));
    ui().settle();
    ASSERT_EQ(topClass(), "SelectSoundOutputViewController");
    EXPECT_EQ(ui().findByTitle("MIDI output is not available."), nullptr) << "no alert in the way";
    EXPECT_TRUE(top().indexPathOfRow("Audio Buffer Size"));
    const auto midi = top().indexPathOfRow("MIDI Output");
    ASSERT_TRUE(midi);
    EXPECT_FALSE(top().rowAt(*midi)->enabled);
    EXPECT_NE(top().sections()[0].footer.find(MidiOutputUnavailableText()), std::string::npos) << top().sections()[0].footer;
    EXPECT_NE(ui().findAll([](const ui::View& v) { return v.accessibilityTitle().find("no ALSA MIDI sequencer") != std::string::npos; }).size(),
              0u) << "the reason, in this system's words, on the screen";
    // The result of the tap is left unchecked because the row is disabled. What counts is the
    // state afterwards: the check mark and the engine both stay with the synth.
    tapRow(*midi);
    ui().settle();
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"Internal Software Synth"});
    EXPECT_EQ(delegate->mySynthEngine()->midiManager(), kOutputSynth);
}

// The metronome's own output pointed at a MIDI port by an earlier run gives
// way to the synth as the song output does, said by the same one notice,
// once for both.
TEST_F(SettingsScreenTest, WithoutAMidiSequencerAStoredMidiClickOutputFallsBackWithTheSameNotice)
{
    if (midi::IsMidiAvailable()) GTEST_SKIP() << "this machine has MIDI";
    // The first pass stores a MIDI port for the click alone, the second for the song and the click
    // together. Both must end in the same state with a single notice.
    for (const int32_t songOutput : {kOutputSynth, kOutputCoreMIDI}) {
        SCOPED_TRACE(songOutput == kOutputSynth ? "the click alone" : "the song and the click");
        fnd::UserDefaults::standard().setInteger("WhatMidiManager", songOutput);
        // In this setting 2 is the MIDI port and 1 the internal synth. The stored click channel 4
        // has to go along with the port: the synth's click belongs on 9, which is MIDI channel 10
        // counted from 0.
        fnd::UserDefaults::standard().setInteger("WhatClickOutputUnit", 2);
        fnd::UserDefaults::standard().setInteger("CoreMidiClickChannel", 4);
        launch();
        EXPECT_EQ(delegate->mySynthEngine()->midiManager(), kOutputSynth);
        EXPECT_EQ(gWhatClickOutputUnit.load(), 1) << "Internal Synth";
        EXPECT_EQ(GetPlayerState()->clickChannel.load(), 9) << "the synthesiser's drum channel";
        ASSERT_NE(ui().findByTitle("MIDI output is not available."), nullptr) << "said at the start";
        ASSERT_TRUE(ui().pressAlertButton("OK"));
        ui().settle();
        // Looked for again after OK, because a second notice waiting behind the first would only
        // come to light once the first is gone.
        EXPECT_EQ(ui().findByTitle("MIDI output is not available."), nullptr) << "one notice, not one for each";
        time.runMs(600);
        fnd::BackgroundFileWriter::shared().drain();
        EXPECT_EQ(fnd::UserDefaults(fnd::UserDefaults::standard().path()).integerForKey("WhatClickOutputUnit"), 1)
            << "said once: the next start clicks on the synth without a word";
    }
}

// Tries the settings that shape the file lists while a search is on. Rows that would open a
// further screen must stay where they are, and the switch, which moves under the finger before the
// program can refuse, must return to its old state. The alert is closed after each try so that the
// next one is seen to raise its own.
TEST_F(SettingsScreenTest, InSearchModeTheListSettingsCannotBeChanged)
{
    launch();
    mainScreen().setIsInSearchMode(true);
    openSettings();
    for (const char* title : {"Display", "Display BPM / Key Signature", "Playlist File Sorting", "Character Set"}) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(tapRow(title));
        EXPECT_EQ(topClass(), "SettingsViewController") << "nothing is pushed";
        EXPECT_NE(ui().findByTitle("This setting can't be changed when app is in search mode."), nullptr);
        ASSERT_TRUE(ui().pressAlertButton("OK"));
    }
    ASSERT_TRUE(toggleSwitch("Show All Files"));
    EXPECT_NE(ui().findByTitle("This setting can't be changed when app is in search mode."), nullptr);
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    EXPECT_FALSE(gShowAllFiles);
    // The variable alone would not prove this: the setting can be unchanged while the switch still
    // shows the new position, so the row is read from the screen as well.
    EXPECT_EQ(shown(*top().indexPathOfRow("Show All Files")), "off") << "the switch goes back";
    mainScreen().setIsInSearchMode(false);
}

TEST_F(SettingsScreenTest, SearchScopeChangesOnlyWhileTheFilesTabShowsItsRoot)
{
    launch();
    // An empty controller on top of the Files stack is enough to take the tab away from its root.
    // It is pushed without animation, so the stack has changed before the Settings screen opens.
    mainScreen().filesNavigationController()->pushViewController(ui::ViewController::make<ui::ViewController>(), false);
    openSettings();
    ASSERT_TRUE(tapRow("Search in"));
    EXPECT_EQ(topClass(), "SettingsViewController");
    EXPECT_NE(ui().findByTitle("This setting can only be changed when \"Files\" view is showing the root folder content (\"All MIDI Files\")."),
              nullptr);
}

TEST_F(SettingsScreenTest, SwitchesChangeTheirSettingAtOnceAndTheSavedPreferences)
{
    openSettings();
    // Starts to listen before the switch is touched, so that the count covers the whole change.
    fndtest::NotificationRecorder rescan(kRescanFilesNotificationName);
    ASSERT_TRUE(toggleSwitch("Show All Files"));
    EXPECT_TRUE(gShowAllFiles);
    EXPECT_TRUE(settings().isBlockedActivityShown()) << "the file lists are built again";
    // The blocking indicator is up at once, while the notification may come a little later. After
    // 110 ms of virtual time it must have been sent, and exactly once, or the lists would be built
    // more often than needed.
    time.runMs(110);
    EXPECT_EQ(rescan.count(), 1u);

    ASSERT_TRUE(toggleSwitch("Show MIDI Markers"));
    // This switch and "Allow Sleep" start out on, so toggling turns them off. Further down their
    // saved values are expected to be false, while those of the others are true.
    EXPECT_FALSE(player().options().showMIDIMarkerEvents());
    ASSERT_TRUE(toggleSwitch("Dismiss Full Screen at Song End"));
    ASSERT_TRUE(toggleSwitch("Save File in Original Time Base"));
    EXPECT_TRUE(gSaveFileInOriginalTimeBase);

    ASSERT_TRUE(toggleSwitch("Allow Sleep"));
    EXPECT_FALSE(gAllowSleeping);
    // The two flags are opposites: when sleep is not allowed, the idle timer is disabled.
    EXPECT_TRUE(ui::Application::shared().isIdleTimerDisabled());

    ASSERT_TRUE(toggleSwitch("Sync Playlists"));
    EXPECT_TRUE(gCloudSyncPlaylists);

    fnd::UserDefaults saved = savedPreferences();
    for (const char* key : {"ShowAllFiles", "DismissFullScreenAtSongEnd", "SaveFileInOriginalTimeBase", "CloudSyncPlaylists"})
        EXPECT_TRUE(saved.boolForKey(key)) << key;
    EXPECT_FALSE(saved.boolForKey("AllowSleeping"));
    EXPECT_FALSE(saved.boolForKey("ShowMIDIMarkerEvents"));
    // The application object is shared by the tests of this process, so the idle timer is enabled
    // again for those that follow.
    ui::Application::shared().setIdleTimerDisabled(false);
}

// Drags the three sliders of the Sound section and follows each value to its label, to the
// engine's state and, for tuning and reverb, to the messages the synth receives. Tuning acts at
// once, whereas the reverb waits for the finger to lift, which is why that drag is split in two.
// The phone is used because its tuning label has no unit.
TEST_F(SettingsScreenTest, TheSlidersTuneReverbAndVolumeThroughTheDeadZone)
{
    openSettings("iphone");
    synth.clear();
    slideTo(sliderCell("Fine Tuning"), 0);
    EXPECT_EQ(GetPlayerState()->masterFineTuneCents.load(), -100);
    EXPECT_EQ(sliderCell("Fine Tuning").detailTextLabel()->text(), "-100") << "the phone shows the bare number";
    bool sentTune = false;
    // A master tune is a system exclusive message, which begins with 0xF0. The length check keeps
    // shorter messages out and also guards the access to the first byte.
    for (const auto& bytes : synth.messageBytes()) sentTune |= bytes.size() > 4 && bytes[0] == 0xF0;
    EXPECT_TRUE(sentTune) << "the master tune goes out at once";
    // The track is not linear around its middle. Position 0.52 would be a few cents on a plain
    // scale, but here it counts as 0 and the slider's value is set to exactly 0.5.
    slideTo(sliderCell("Fine Tuning"), 0.52f);
    EXPECT_EQ(GetPlayerState()->masterFineTuneCents.load(), 0) << "inside the dead zone";
    EXPECT_EQ(sliderCell("Fine Tuning").slider().value(), 0.5f) << "the thumb jumps to the centre";

    // The reverb is stored when the finger lifts, and the channels' reverb
    // (channel 4's as a song sent it) is sent again, scaled by it.
    const float factor = gMIDIMasterReverbFactor.load();
    // A control change on channel 4 (0xB3, counted from 0 in the low four bits): controller 91,
    // the reverb send, with value 40. It gives the later resend a value to scale.
    RouteChannelMessage(0xB3, 91, 40);
    const int finger = slideTo(sliderCell("Reverb Level"), 1.0f, false);
    // While the finger is down the label already reads "200 %", yet the stored factor is still the
    // old one.
    EXPECT_EQ(gMIDIMasterReverbFactor.load(), factor);
    EXPECT_EQ(sliderCell("Reverb Level").detailTextLabel()->text(), "200 %");
    synth.clear();
    ui().touchUp(finger);
    ui().settle();
    EXPECT_FLOAT_EQ(gMIDIMasterReverbFactor.load(), 2.0f);
    // The sequencer serves the request on one of its passes, which the clock's time gives it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (GetPlayerState()->reqReverbResend.load() != 0 && std::chrono::steady_clock::now() < giveUp) time.runMs(5);
    // 40 times the factor 2.0 gives 80. The comparison is with the full list since the clear, so a
    // resend for another channel or a second one for this channel would fail it.
    EXPECT_EQ(synth.messageBytes(), (std::vector<std::vector<uint8_t>>{{0xB3, 91, 80}}));

    slideTo(sliderCell("Synth Volume"), 1.0f);
    EXPECT_FLOAT_EQ(gSynthVolume, 1.0f);
    EXPECT_EQ(sliderCell("Synth Volume").detailTextLabel()->text(), "100 %");
    // The middle of this track stands for 0.7, not for half volume: the lower half covers 0 to 70
    // % and the upper half the remaining 30.
    slideTo(sliderCell("Synth Volume"), 0.5f);
    EXPECT_FLOAT_EQ(gSynthVolume, 0.7f);

    fnd::UserDefaults saved = savedPreferences();
    EXPECT_FLOAT_EQ(saved.floatForKey("MIDIMasterReverbFactor"), 2.0f);
    EXPECT_FLOAT_EQ(saved.floatForKey("SynthVolume"), 0.7f);
}

TEST(SettingsSliderLabels, PercentagesComeFromTheConvertersWholeValue)
{
    // 1.14 x 100 in floating point is 113.999...: truncated it read "113 %".
    EXPECT_EQ(SettingsViewController::ReverbPercent(14), 114);
    EXPECT_EQ(SettingsViewController::ReverbPercent(-100), 0);
    // Below zero the volume is 70 % scaled down, so -50 gives 35. Above zero the remaining 30 %
    // are shared out: 10 adds 3 and gives 73, while 45 adds 13.5 and the resulting 83.5 is cut to
    // 83.
    const std::pair<int, int> volumes[] = {{-100, 0}, {-50, 35}, {0, 70}, {10, 73}, {45, 83}, {100, 100}};
    for (auto [value, percent] : volumes) EXPECT_EQ(SettingsViewController::VolumePercent(value), percent) << value;
}

TEST_F(SettingsScreenTest, AConverterValueOf14ShowsAsIt)
{
    openSettings();
    // The thumb where the converter gives 14: 0.55 + 0.0045 x 14.
    MyTableViewSliderCell& reverb = sliderCell("Reverb Level");
    // This comes to 0.613, and (0.613 - 0.55) / 0.0045 leads back to 14. The upper end fits the
    // same scale: 1.0 gives 100. No finger moves the thumb here, so the cell's change handler is
    // called directly afterwards.
    reverb.slider().setValue(0.55f + 0.0045f * 14);
    settings().myTableViewSliderCellEventValueChanged(reverb);
    EXPECT_EQ(reverb.detailTextLabel()->text(), "114 %");
}

TEST_F(SettingsScreenTest, OpeningTheScreenDoesNotReconnectTheMidiInput)
{
    // A source that counts how often the program connects to it.
    class CountingSource final : public midi::Endpoint {
    public:
        CountingSource() : Endpoint(midi::EndpointKind::Source, {"Keys", "Keys", ""}) {}
        midi::Status connect(const std::shared_ptr<midi::InputPort>&) override
        {
            // Counts and reports success, so the program takes the source as connected and has no
            // cause of its own to try again.
            ++connects;
            return midi::kNoError;
        }
        void disconnect(const midi::InputPort*) override { ++disconnects; }
        int connects = 0, disconnects = 0;
    };
    // The test shares ownership of the source, so the counters can still be read and the source
    // can be unregistered by its address at the end.
    auto source = std::make_shared<CountingSource>();
    midi::RegisterEndpoint(source);
    launch();
    // The source registered last is expected at the last index. Connecting it by hand brings the
    // counter to 1, the starting point for the checks below.
    const int32_t index = g_theIOSMidiInput.GetNumberOfSources() - 1;
    gLastSelectedCoreMIDIInputDevice = index;
    ASSERT_EQ(g_theIOSMidiInput.ConnectSource(index), index);
    ASSERT_EQ(source->connects, 1);
    openSettings();
    EXPECT_EQ(detailOf("MIDI Input Device"), "Keys");
    // A reload builds the input device's row again, and doing so must not touch a connection that
    // already matches the stored choice.
    top().reload();
    top().reload();
    EXPECT_EQ(source->connects, 1) << "building the row again drops nothing the source sends";
    EXPECT_EQ(source->disconnects, 0);

    // A stored source past the end is held to the last one, and that one is connected.
    gLastSelectedCoreMIDIInputDevice = index + 3;
    top().reload();
    EXPECT_EQ(gLastSelectedCoreMIDIInputDevice, index);
    // Undone in this order: the program lets go of the source and forgets the choice before the
    // source leaves the list of endpoints.
    g_theIOSMidiInput.DisconnectSource();
    gLastSelectedCoreMIDIInputDevice = -1;
    midi::UnregisterEndpoint(source.get());
}

TEST_F(SettingsScreenTest, HelpAndAboutOpenTheirPages)
{
    openSettings();
    for (auto [title, page] : {std::pair{"Help", "ORV_iOS_Help"}, std::pair{"About", "About"}}) {
        ASSERT_TRUE(tapRow(title));
        ASSERT_EQ(topClass(), "WebViewController");
        // The cast is unchecked and relies on the class name asserted just before it.
        EXPECT_EQ(static_cast<WebViewController&>(*settingsStack().topViewController()).currentPage(), page);
        EXPECT_EQ(ui().findByTitle("This help page is missing."), nullptr);
        back();
    }
}

TEST_F(SettingsScreenTest, TheHomePageRowOpensTheProjectsPage)
{
    std::vector<std::string> opened;
    // Stands in for the desktop's opener and keeps the last argument of the command, which is the
    // address. Returning true reports that the page was opened, so no alert follows.
    ui::Application::shared().setURLOpenerForTesting([&](const std::vector<std::string>& argv) {
        opened.push_back(argv.back());
        return true;
    });
    openSettings();
    ASSERT_TRUE(tapRow("Visit the Orvanta Home Page"));
    // Removed before the check, since the function refers to the local list `opened` and must not
    // outlive it.
    ui::Application::shared().setURLOpenerForTesting({});
    EXPECT_EQ(opened, std::vector<std::string>{kOrvantaHomePage});
}

TEST_F(SettingsScreenTest, TheHomePageRowSaysSoWhereNoBrowserIsSetUp)
{
    openSettings();
    {
        uitest::DesktopHandler noBrowser;  // a desktop that opens MIDI files, and nothing opens web pages
        ASSERT_TRUE(tapRow("Visit the Orvanta Home Page"));
        // The failure is not reported within the tap itself, so the main loop runs until the alert
        // appears, for at most ten seconds.
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return ui().findByTitle("Cannot Open Link") != nullptr; }, 10));
        EXPECT_TRUE(ui().findByTitle(std::string("No program on this computer is set up to open \u201C") + kOrvantaHomePage + "\u201D."));
        ASSERT_TRUE(ui().pressAlertButton("OK"));
    }
    uitest::DesktopHandler browser({.mimeTypes = {"x-scheme-handler/https", "x-scheme-handler/http"}, .name = "Browser"});
    ASSERT_TRUE(tapRow("Visit the Orvanta Home Page"));
    EXPECT_EQ(browser.received(), (std::vector<std::vector<std::string>>{{kOrvantaHomePage}}));
    // The condition never holds, so the loop runs for the full 0.3 seconds. That gives a late
    // alert time to appear before its absence is checked.
    fnd::RunLoop::main().runUntil([] { return false; }, 0.3);
    ui().settle();
    EXPECT_EQ(ui().findByTitle("Cannot Open Link"), nullptr);
}

TEST_F(SettingsScreenTest, TheSupportEmailIsComposedOnlyWhenMailCanBeKeptAndReachesTheMailProgram)
{
    openSettings();
    // Where no outgoing mail can be kept, the user is told so and no composer opens.
    const std::string blocker = sandbox.writeFile("Outbox", "a file, not a folder");
    ASSERT_FALSE(mail::MailComposeViewController::canSendMail());
    ASSERT_TRUE(tapRow("Send an email to Halmira"));
    EXPECT_EQ(settingsStack().presentedViewController(), nullptr);
    EXPECT_NE(ui().findByTitle("Cannot send the e-mail."), nullptr);
    ASSERT_TRUE(ui().pressAlertButton("OK"));

    ASSERT_TRUE(fnd::FileManager::removeItem(blocker));
    ASSERT_TRUE(tapRow("Send an email to Halmira"));
    auto* composer = dynamic_cast<mail::MailComposeViewController*>(settingsStack().presentedViewController().get());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->message().to, std::vector<std::string>{kOrvantaSupportAddress});
    // Finding the prefix at position 0 means that the subject starts with it. The version number
    // that follows is left open, so the test need not change with it.
    EXPECT_EQ(composer->message().subject.rfind("Orvanta for Linux version ", 0), 0u) << composer->message().subject;
    EXPECT_NE(composer->message().body.find(HardwareModelName()), std::string::npos);
    composer->cancel();
    ui().settle();
    EXPECT_EQ(settingsStack().presentedViewController(), nullptr) << "the Settings screen dismisses the composer";
    EXPECT_EQ(mainScreen().presentedViewController().get(), &settingsStack());

    // Sent, it reaches the user's own mail program.
    uitest::DesktopHandler mailer({.mimeTypes = {"x-scheme-handler/mailto"}});
    ASSERT_TRUE(tapRow("Send an email to Halmira"));
    ASSERT_TRUE(ui().tapTitle("Send"));
    EXPECT_EQ(settingsStack().presentedViewController(), nullptr);
    const auto starts = mailer.received(1);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(starts[0].size(), 1u);
    const auto link = uitest::ParseMailto(starts[0][0]);
    ASSERT_TRUE(link) << starts[0][0];
    EXPECT_EQ(link->to, kOrvantaSupportAddress);
    EXPECT_EQ(link->field("subject").rfind("Orvanta for Linux version ", 0), 0u) << link->field("subject");
    EXPECT_NE(link->field("body").find(HardwareModelName()), std::string::npos) << link->field("body");
}

// Feeds the model lookup small folders that imitate the firmware's files and checks how vendor and
// product are joined. A product that already starts with the vendor does not repeat it, a lone
// vendor stands by itself, and with neither file the machine type from uname is used. The real
// message is then searched for the model and the host name.
TEST_F(SettingsScreenTest, TheSupportMailNamesTheComputerAndNeverItsHostName)
{
    utsname system{};
    ASSERT_EQ(uname(&system), 0);
    struct Case {
        const char* vendor;
        const char* product;
        std::string model;
    } cases[] = {{"LENOVO", "20HR ThinkPad", "LENOVO 20HR ThinkPad"},
                 {"Dell Inc.", "Dell Inc. XPS 13", "Dell Inc. XPS 13"},
                 {"QEMU", nullptr, "QEMU"},
                 {nullptr, nullptr, system.machine}};
    int n = 0;
    for (const Case& c : cases) {
        // A folder for each case, so that a file written for one case is not found by the next,
        // where it has to be missing.
        const std::string folder = "firmware" + std::to_string(n++);
        fnd::FileManager::createDirectory(sandbox.home() + "/" + folder, true);
        if (c.vendor) sandbox.writeFile(folder + "/sys_vendor", std::string(c.vendor) + "\n");
        // The added spaces and line ends must not show up in the model name, which is compared
        // exactly.
        if (c.product) sandbox.writeFile(folder + "/product_name", std::string("  ") + c.product + "\n");
        EXPECT_EQ(HardwareModelName(sandbox.home() + "/" + folder), c.model) << folder;
    }
    const SupportMessage message = MakeSupportMessage();
    EXPECT_NE(message.body.find(HardwareModelName()), std::string::npos);
    // Where the host is named like its machine type, the text could rightly contain that word, so
    // the check is left out.
    if (std::string(system.nodename) != system.machine) {
        EXPECT_EQ(message.body.find(system.nodename), std::string::npos) << message.body;
    }
}

TEST_F(SettingsScreenTest, DoneClosesTheSettingsScreen)
{
    openSettings();
    ASSERT_TRUE(tapDone());
    EXPECT_EQ(mainScreen().presentedViewController(), nullptr);
}

} // namespace
