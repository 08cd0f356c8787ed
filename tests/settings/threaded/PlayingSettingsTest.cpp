// Settings changed while a song plays, in the real program on the real clock:
// the sequencer on its timer thread, MIDI input on the receive thread of a
// virtual source, MIDI output to a virtual destination. Every change takes
// effect at once through the engine's own entries, and no note is left
// sounding.

#include "engine/CMidiInput.h"
#include "engine/CMidiOutput.h"
#include "engine/EngineSettings.h"
#include "engine/MidiLearnTable.h"
#include "engine/MyMIDIInput.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "platform/foundation/RunLoop.h"
#include "platform/midi/VirtualEndpoints.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "shell/SettingsStore.h"
#include "songmodel/SongStore.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/settings/SettingsDriving.h"
#include "support/smf/SmfBuilder.h"
#include "support/synthkit/RecordingSynth.h"
#include "support/ui/UiDriver.h"
#include "widgets/MyTableViewSliderCell.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace settingstest;

// Runs the program on the real clock with a recording synth in place of the audible one. Tests
// launch, open a settings screen, start a song with playSong and change a setting, then read the
// messages that went out. Since other threads produce these messages, tests wait for a condition
// through the main loop before they check. Settings live in globals, so the fixture notes their
// values before a launch and puts them back once the program is gone.
class PlayingSettingsTest : public ::testing::Test, public SettingsDriving {
protected:
    PlayingSettingsTest()
    {
        // Taken in the constructor, before a test can launch the program. The destructor pairs the
        // values with the keys by position.
        for (const SettingKey& key : SettingKeys()) mSettings.push_back(key.current(nullptr));
        ui::Device::current().setProfile(*ui::Device::profileNamed("ipad"));
        ui::SetAnimationsInstant(true);
    }
    ~PlayingSettingsTest() override
    {
        // Playback ends first, while the engine is still whole. The driver goes before the
        // delegate because it refers to the delegate's window, and the application gives up its
        // delegate before the last reference is dropped. The settings come last, when no running
        // program can change them again.
        if (delegate && delegate->mySynthEngine()->isPlaying()) delegate->mySynthEngine()->stop();
        driver.reset();
        ui::Application::shared().setDelegate(nullptr);
        delegate.reset();
        ShutdownOndrelSynth();
        const auto keys = SettingKeys();
        for (size_t i = 0; i < keys.size(); ++i) keys[i].apply(nullptr, mSettings[i]);
        ui::SetAnimationsInstant(false);
    }
    void launch()
    {
        delegate = std::make_shared<OrvantaAppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        ASSERT_TRUE(delegate->didFinishLaunching(ui::Application::shared(), {}));
        driver = std::make_unique<uitest::UiDriver>(*delegate->window());
        // The main screen need not be the window's root when the launch call returns. The loop
        // runs until it is, for at most five seconds, so that tests find the real screen.
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([this] { return delegate->window()->rootViewController() == delegate->viewController(); }, 5));
        driver->settle();
    }
    MySynthEngine& engine() const { return *delegate->mySynthEngine(); }
    OrvantaAppDelegate& program() const override { return *delegate; }
    uitest::UiDriver& driving() const override { return *driver; }

    // A song of half-second notes on channel 1 (`channel` 0-based), playing.
    void playSong(int notes = 60, int channel = 0)
    {
        smf::TrackBuilder track;
        track.Tempo(0, 500000);
        // At 500000 microseconds per quarter and 480 ticks per quarter, a note of 480 ticks lasts
        // half a second. The pitches climb from 48 to 83 and then begin again, and the default 60
        // notes make 30 seconds, long enough for the waits in these tests.
        for (int i = 0; i < notes; ++i) track.NoteOn(0, channel, 48 + i % 36, 100).NoteOff(480, channel, 48 + i % 36);
        track.EndOfTrack();
        const smf::Bytes bytes = smf::FileBuilder(0, 480).Track(track).Build();
        ASSERT_TRUE(engine().loadMidiFile(sandbox.writeFile("Documents/song.mid", std::string(bytes.begin(), bytes.end())), nullptr));
        engine().play();
        ASSERT_TRUE(engine().isPlaying());
    }
    // Runs the main loop in real time until `done` holds; whether it did.
    static bool waitFor(const std::function<bool()>& done, double seconds = 5)
    {
        return fnd::RunLoop::main().runUntil(done, seconds);
    }
    static void runMs(int ms) { fnd::RunLoop::main().runForMs(ms); }
    static long countOf(const std::vector<std::array<uint8_t, 3>>& m, size_t from, const std::function<bool(const std::array<uint8_t, 3>&)>& match)
    {
        // A start past the end is held to the end, so the count is 0 and no iterator leaves the
        // list.
        return std::count_if(m.begin() + static_cast<long>(std::min(from, m.size())), m.end(), match);
    }

    fndtest::TemporarySandbox sandbox;
    synthkit_test::RecordingSynth synth;
    // Declared after the synth and therefore destroyed before it, so the recording synth is taken
    // out while it still exists.
    synthkit_test::RecordingSynth::Installed installed{synth};
    std::shared_ptr<OrvantaAppDelegate> delegate;
    std::unique_ptr<uitest::UiDriver> driver;

private:
    std::vector<fnd::Value> mSettings;
    OtherSettingsKeeper mOtherSettings;
};

TEST_F(PlayingSettingsTest, RemappingAChannelWhilePlayingLeavesNoNoteHanging)
{
    auto module = midi::VirtualDestination::create({"Sound Module", "Sound Module", ""});
    launch();
    engine().setMidiManager(kOutputCoreMIDI);
    // The destination created above is expected to be the last in the list; the row's text
    // confirms it further down.
    gLastSelectedCoreMIDIOutputDevice.store(g_theMidiOutput.GetNumberOfDestinations() - 1);
    presentSettings();
    ASSERT_EQ(detailOf("MIDI Output Device"), "Sound Module");
    ASSERT_TRUE(tapRow("MIDI Output Device"));
    ASSERT_TRUE(tapRow("Remapping"));
    ASSERT_EQ(topClass(), "RemapOutChannelsViewController");

    playSong();
    auto sent = [&] { return ChannelMessages(module->messages()); };
    // Waiting for the second note makes sure that the song is well under way when the channel
    // changes.
    ASSERT_TRUE(waitFor([&] { return countOf(sent(), 0, [](const auto& m) { return IsNoteOn(m, 0); }) >= 2; }));
    ASSERT_TRUE(tapRow("Remap MIDI Channel 1"));
    ASSERT_EQ(topClass(), "SelectRemappedMidiChannelViewController");
    ASSERT_TRUE(tapRow("Remap to MIDI Channel 5"));
    EXPECT_EQ(GetPlayerState()->channelRemap[0].load(), 0) << "applied when the user comes back";
    back();
    // Channels count from 0 here: entry 0 is channel 1, and the value 4 is channel 5.
    EXPECT_EQ(GetPlayerState()->channelRemap[0].load(), 4);
    EXPECT_EQ(detailOf("Remap MIDI Channel 1"), "To Channel 5");
    // Marks the point in the list of sent messages from which notes must go out on the new channel
    // and none on the old one.
    const size_t atRemap = sent().size();
    EXPECT_TRUE(engine().isPlaying()) << "playback goes on";
    ASSERT_TRUE(waitFor([&] { return countOf(sent(), atRemap, [](const auto& m) { return IsNoteOn(m, 4); }) >= 2; }))
        << "channel 1 now goes out on channel 5";
    engine().stop();
    runMs(100);
    // Read after the stop and a short wait, so that the closing note-offs are in the list before
    // it is searched for notes left on.
    const auto all = sent();
    for (const auto& m : HangingNotes(all)) ADD_FAILURE() << "hanging note " << std::hex << int(m[0]) << " " << int(m[1]);
    EXPECT_EQ(countOf(all, atRemap, [](const auto& m) { return IsNoteOn(m, 0); }), 0);

    const fnd::Value saved = savedPreferences().objectForKey("RemapMIDIChannel");
    ASSERT_NE(saved.asData(), nullptr);
    EXPECT_EQ((*saved.asData())[0], 4);
}

TEST_F(PlayingSettingsTest, MarkingADrumChannelOfATransposedSongEndsItsSoundingNotes)
{
    launch();
    presentSettings();
    ASSERT_TRUE(tapRow("Drum Channel"));
    playSong();
    gCurrentSong->transpose.store(2);  // as the transpose box sets it
    auto sent = [&] { return ChannelMessages(synth.messageBytes()); };
    // Pitches 48 and 49, which the first two notes have without transposition, do not match. A
    // match such as 52, which is 50 raised by 2, shows that a transposed note has started before
    // the channel is marked.
    ASSERT_TRUE(waitFor([&] { return countOf(sent(), 0, [](const auto& m) { return IsNoteOn(m, 0) && m[1] % 2 == 0 && m[1] > 49; }) >= 1; }));
    ASSERT_TRUE(tapRow("MIDI Channel 1"));
    EXPECT_EQ(GetPlayerState()->drumChannels[0].load(), 1);
    runMs(300);
    engine().stop();
    runMs(100);
    // A note at the transposed pitch would never end once the channel is no longer transposed.
    for (const auto& m : HangingNotes(sent())) ADD_FAILURE() << "hanging note " << std::hex << int(m[0]) << " " << int(m[1]);
    gCurrentSong->transpose.store(0);
}

TEST_F(PlayingSettingsTest, MutingAChannelEndsItsNotesAndSilencesIt)
{
    launch();
    presentSettings();
    ASSERT_TRUE(tapRow("Always Mute Channel"));
    playSong();
    auto sent = [&] { return ChannelMessages(synth.messageBytes()); };
    ASSERT_TRUE(waitFor([&] { return countOf(sent(), 0, [](const auto& m) { return IsNoteOn(m, 0); }) >= 1; }));
    ASSERT_TRUE(tapRow("MIDI Channel 1"));
    const size_t atMute = sent().size();
    // More than two of the half-second notes would start in this time if the channel were not
    // muted.
    runMs(1200);
    EXPECT_EQ(countOf(sent(), atMute, [](const auto& m) { return IsNoteOn(m, 0); }), 0) << "a muted channel plays no more notes";
    // Checked while the song is still playing, so it is the muting that must have ended the note
    // and not the stop below.
    EXPECT_TRUE(HangingNotes(sent()).empty());
    engine().stop();
}

TEST_F(PlayingSettingsTest, ChangingTheSoundBankWhilePlayingGoesOnWithTheNewBank)
{
    // A SoundFont's RIFF form with its name; the recording synthesiser plays no samples.
    const std::string name("INAM\x08\0\0\0Strings\0", 16);
    const std::string info = "LIST" + std::string("\x14\0\0\0", 4) + "INFO" + name;
    const std::string bank = sandbox.writeFile("Documents/Strings.sf2", "RIFF" + std::string("\x20\0\0\0", 4) + "sfbk" + info);
    launch();
    engine().updateDLSFileArray({bank});
    presentSettings();
    ASSERT_TRUE(tapRow("DLS File"));
    ASSERT_EQ(topClass(), "SelectDLSFileViewController");
    playSong();
    ASSERT_TRUE(waitFor([&] { return !ChannelMessages(synth.messageBytes()).empty(); }));
    // The default bank holds index 0 and the new one index 1, the number expected in the setting
    // and in the saved preferences.
    ASSERT_EQ(engine().getDLSArray().size(), 2u);
    ASSERT_EQ(engine().getDLSArray()[1].name, "Strings");
    ASSERT_TRUE(tapRow("Strings"));
    EXPECT_EQ(gSelectedDLSFile, 1);
    EXPECT_EQ(synth.banks().back(), bank) << "the synthesiser runs on the new bank";
    // The synth on the old bank must be gone, not merely silent, when the new one runs.
    EXPECT_EQ(synth.liveInstances(), 1);
    EXPECT_TRUE(engine().isPlaying()) << "playback starts again on it";
    const size_t atChange = synth.messageBytes().size();
    ASSERT_TRUE(waitFor([&] { return countOf(ChannelMessages(synth.messageBytes()), atChange, [](const auto& m) { return IsNoteOn(m, 0); }) > 0; }));
    EXPECT_EQ(synth.strayMessages(), 0) << "nothing reached the synthesiser that went";
    engine().stop();
    EXPECT_EQ(savedPreferences().integerForKey("SelectedDLSFile"), 1);
}

TEST_F(PlayingSettingsTest, ANewAudioBufferTakesEffectAtOnceAndTheSongGoesOnWhereItWas)
{
    auto port = midi::VirtualDestination::create({"Port", "Port", ""});  // the sound output screen is there where MIDI is
    launch();
    presentSettings();
    ASSERT_TRUE(tapRow("Output Type"));
    ASSERT_EQ(topClass(), "SelectSoundOutputViewController");
    playSong();
    auto sent = [&] { return ChannelMessages(synth.messageBytes()); };
    ASSERT_TRUE(waitFor([&] { return countOf(sent(), 0, [](const auto& m) { return IsNoteOn(m, 0); }) >= 2; }));
    const int32_t tick = GetPlayerState()->nextTick.load();
    // Row 0 of section 1 holds the buffer slider. Its value is set in code, so the touch-up
    // handler is called directly to apply it; position 3 is the buffer of 512 frames expected
    // below.
    auto& cell = dynamic_cast<MyTableViewSliderCell&>(*top().tableView()->cellForRowAtIndexPath({1, 0}));
    cell.slider().setValue(3);
    top().myTableViewSliderCelllEventTouchUp(cell);
    EXPECT_EQ(synth.openedBufferFrames().back(), 512) << "the output is opened again with the new buffer";
    EXPECT_TRUE(engine().isPlaying());
    // A restart from the beginning would set the tick back below the one noted before the change.
    EXPECT_GE(GetPlayerState()->nextTick.load(), tick) << "the song goes on where it was";
    const size_t atChange = sent().size();
    ASSERT_TRUE(waitFor([&] { return countOf(sent(), atChange, [](const auto& m) { return IsNoteOn(m, 0); }) >= 1; }));
    engine().stop();
    runMs(100);
    for (const auto& m : HangingNotes(sent())) ADD_FAILURE() << "hanging note " << std::hex << int(m[0]) << " " << int(m[1]);
    EXPECT_EQ(synth.strayMessages(), 0);
}

TEST_F(PlayingSettingsTest, ARemoteCommandIsLearnedFromAMidiSource)
{
    auto pedal = midi::VirtualSource::create({"Pedal", "Pedal", ""});
    launch();
    // Starts with an empty table, so that an entry found later can only have been learned in this
    // test.
    ClearMidiLearnTable();
    presentSettings();
    ASSERT_TRUE(tapRow("MIDI Input Device"));
    ASSERT_TRUE(tapRow("Pedal"));
    EXPECT_EQ(g_theIOSMidiInput.ConnectedSource(), gLastSelectedCoreMIDIInputDevice);
    ASSERT_TRUE(tapRow("Configure"));
    ASSERT_EQ(topClass(), "MidiInputRoutingsViewController");
    EXPECT_EQ(gMidiLearnModeActive.load(), 1);
    ASSERT_TRUE(tapRow("Next Song"));
    pedal->inject({0xB0, 64, 127});
    // Delivery and effect are two steps: the source first waits until the message has been handed
    // over, then the main loop runs until the table shows the entry.
    pedal->waitUntilDelivered();
    ASSERT_TRUE(waitFor([] { return IsMidiLearnEntrySet(kMidiLearnNextSong); }));
    driver->settle();
    EXPECT_EQ(detailOf("Next Song"), "Control Change - channel 1 CC 64 value 127");
    // The same message taught to another command leaves the first one.
    ASSERT_TRUE(tapRow("Stop"));
    pedal->inject({0xB0, 64, 127});
    pedal->waitUntilDelivered();
    ASSERT_TRUE(waitFor([] { return IsMidiLearnEntrySet(kMidiLearnStop); }));
    driver->settle();
    EXPECT_FALSE(IsMidiLearnEntrySet(kMidiLearnNextSong));
    EXPECT_EQ(detailOf("Next Song"), "No MIDI command");

    // Out of the learning screen the message acts: it stops the song.
    back();
    // Leaving the screen has to end learning, or the next message would be taken as a lesson and
    // the song would play on.
    EXPECT_EQ(gMidiLearnModeActive.load(), 0);
    ASSERT_TRUE(tapDone());
    playSong();
    pedal->inject({0xB0, 64, 127});
    pedal->waitUntilDelivered();
    EXPECT_TRUE(waitFor([&] { return !engine().isPlaying(); }));
    // Saved as the three raw bytes of the message: 0xB0 for a control change on channel 1,
    // controller 64 and value 127.
    EXPECT_EQ(savedPreferences().objectForKey(MidiLearnDefaultsKey(kMidiLearnStop)), fnd::Value(fnd::Value::Data{0xB0, 64, 127}));
    g_theIOSMidiInput.DisconnectSource();
}

TEST_F(PlayingSettingsTest, SwitchingTheOutputWhilePlayingStartsTheSongOverOnTheNewOutput)
{
    auto module = midi::VirtualDestination::create({"Sound Module", "Sound Module", ""});
    launch();
    gLastSelectedCoreMIDIOutputDevice.store(g_theMidiOutput.GetNumberOfDestinations() - 1);
    presentSettings();
    ASSERT_TRUE(tapRow("Output Type"));
    ASSERT_EQ(topClass(), "SelectSoundOutputViewController");
    EXPECT_EQ(top().sections().size(), 2u) << "the buffer size with the built-in synthesiser";
    playSong();
    ASSERT_TRUE(waitFor([&] { return !ChannelMessages(synth.messageBytes()).empty(); }));
    ASSERT_TRUE(tapRow("MIDI Output"));
    EXPECT_EQ(engine().midiManager(), kOutputCoreMIDI);
    EXPECT_EQ(top().sections().size(), 1u) << "no buffer size for MIDI output";
    EXPECT_TRUE(engine().isPlaying());
    ASSERT_TRUE(waitFor([&] { return countOf(ChannelMessages(module->messages()), 0, [](const auto& m) { return IsNoteOn(m, 0); }) > 0; }));
    const auto sent = ChannelMessages(module->messages());
    // 48 is the pitch of the song's first note. Had playback merely gone on, the first note on the
    // new output would be a later and higher one.
    EXPECT_EQ((*std::find_if(sent.begin(), sent.end(), [](const auto& m) { return IsNoteOn(m, 0); }))[1], 48) << "the song started over";
    back();

    // Choosing the destination already chosen does not start the song over.
    ASSERT_TRUE(tapRow("MIDI Output Device"));
    // Lets the song move past its start, which the assertion below confirms. A restart would
    // otherwise leave the tick about where it was and go unnoticed.
    runMs(300);
    const int32_t tick = GetPlayerState()->nextTick.load();
    ASSERT_GT(tick, kSongStartTick);
    ASSERT_TRUE(tapRow("Sound Module"));
    EXPECT_GE(GetPlayerState()->nextTick.load(), tick) << "the song goes on where it was";
    EXPECT_TRUE(engine().isPlaying());
    engine().stop();
    runMs(100);
    EXPECT_TRUE(HangingNotes(ChannelMessages(module->messages())).empty());
    EXPECT_EQ(savedPreferences().integerForKey("WhatMidiManager"), kOutputCoreMIDI);
}

} // namespace
