// The player screen with the engine of the real program: the mixer edits the
// playing song and the sequencer sends the edits, lamps follow the notes, the
// cue sliders and the desktop's commands move and drive playback.

#include "PlayerScreenFixture.h"

#include "engine/CueGlobals.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Transport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/RemoteCommandCenter.h"
#include "player/PlayerViewController.h"
#include "player/karaoke/MyKaraokeView.h"
#include "player/mixer/MyMIDIProgramView.h"
#include "player/mixer/MyVerticalMIDISliderView.h"
#include "player/widgets/MyLabelPickerBoxes.h"
#include "player/widgets/MySmartUISlider.h"
#include "songmodel/SongTime.h"

namespace {

using media::CommandStatus;
using media::RemoteCommand;
using playertest::PlayerScreenFixture;
using playertest::RecordingOwner;

// Tests count places from the song's start: bar n of a 4/4 song begins at S + (n - 1) * 768, so
// bar 3 is S + 2 * 768.
constexpr int32_t S = kSongStartTick;
constexpr int32_t kBeat = 192;

PlayerState& State() { return *GetPlayerState(); }

bool IsNoteOn(const std::vector<uint8_t>& m, int channel)
{
    // The size is checked before the bytes are read. A note-on with velocity 0 means note-off in
    // MIDI, so it does not count. For channel 9 the status byte is 0x99.
    return m.size() == 3 && m[0] == (0x90 | channel) && m[2] > 0;
}

class EngineLinkTest : public PlayerScreenFixture {
protected:
    // Plays until a beat has just begun: every part's note of that beat sounds.
    void playToJustAfterABeat()
    {
        if (!engine().isPlaying()) player().playButtonAction();
        for (int i = 0; i < 400; ++i) {
            runPlaying(5);
            // Steps by 5 ms until the place is 9 to 49 ticks into a beat, past the first beat: S +
            // 192 + 20 leaves 20 and returns. Before the song's start the remainder is negative or
            // zero and cannot match.
            const int32_t inBeat = (State().nextTick.load() - S) % kBeat;
            if (State().nextTick > S + kBeat && inBeat > 8 && inBeat < 50) return;
        }
        // Ends this helper only; the calling test runs on, already marked as failed.
        FAIL() << "no beat came";
    }
    void drag(ui::View& view, gfx::Point by)
    {
        runPlaying(20);
        // The centre is taken after the short run, so the finger starts where the control is by
        // then.
        const gfx::Point from = centreOf(view);
        ui().drag(from, {from.x + by.x, from.y + by.y}, 6);
        ui().settle();
    }
    media::RemoteCommandCenter& commands() { return media::RemoteCommandCenter::shared(); }
};

TEST_F(EngineLinkTest, TheMixerEditsThePlayingSongAndTheSequencerSendsIt)
{
    launchWithSong();
    showMixer();
    playFor(300);
    // Drops what was sent while the song got going, so the searches below find messages from the
    // edits onwards.
    synth.clear();
    struct Fader {
        MixerRow row;
        int channel;
        int controller;
        gfx::Point by;
        // Points at a whole row of the state, one entry per channel, so the same loop can check
        // four kinds of control.
        RelaxedAtomic<int16_t>* shown;
    } faders[] = {
        {MixerRow::Volume, 0, 7, {0, -50}, State().shownVolume},
        {MixerRow::Pan, 1, 10, {25, 0}, State().shownPan},
        {MixerRow::Reverb, 0, 91, {25, 0}, State().shownReverb},
        {MixerRow::Chorus, 9, 93, {25, 0}, State().shownChorus},
    };
    for (const Fader& f : faders) {
        SCOPED_TRACE(int(f.row));
        const int16_t before = f.shown[f.channel];
        drag(control(f.row, f.channel), f.by);
        // A drag that changed nothing would leave the comparison below without meaning.
        ASSERT_NE(f.shown[f.channel], before);
        runPlaying(60);
        // 0xB0 with the channel is the control change status: chorus on channel 9 is looked for as
        // 0xB9 with controller 93. A drag can send several values on its way, so only the last has
        // to match.
        const auto sent = sentWith(uint8_t(0xB0 | f.channel), f.controller);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back()[2], f.shown[f.channel]) << "the last value set is the last sent";
    }

    tapControl(MixerRow::Program, 1);
    ASSERT_TRUE(static_cast<MyMIDIProgramView&>(control(MixerRow::Program, 1)).isPickerVisible());
    ui().tap(pickerRow(1, 1, 1));  // the next bass
    runPlaying(60);
    // Program 34 is family 4, instrument 2 (4 * 8 + 2), one row below where the instrument wheel
    // stood.
    EXPECT_EQ(State().shownProgram[1], 34);
    const auto programs = sentWith(0xC1);
    ASSERT_FALSE(programs.empty());
    // A program change has two bytes, so its value is at index 1, not 2 as with the controllers.
    EXPECT_EQ(programs.back()[1], 34);
    EXPECT_EQ(IsSongModified(), 1);
    EXPECT_TRUE(engine().isPlaying());
}

TEST_F(EngineLinkTest, MuteAndSoloSilenceChannelsAtOnceAndTheSequencerLeavesThemOut)
{
    launchWithSong();
    showMixer();
    // The mute has to fall while the bass note sounds, or there would be no note to end.
    playToJustAfterABeat();
    synth.clear();
    tapControl(MixerRow::Mute, 1);  // the bass, while its note sounds
    runPlaying(40);
    // 0x81 is a note-off on channel 1 and 36 the key of the sounding bass note.
    const auto offs = sentWith(0x81, 36);
    EXPECT_FALSE(offs.empty()) << "its sounding note ends at once";
    // Cleared again once the mute has taken hold, so the count below covers what the sequencer
    // sends afterwards.
    synth.clear();
    runPlaying(1200);
    int bass = 0, melody = 0;
    for (const auto& m : synth.messageBytes()) bass += IsNoteOn(m, 1), melody += IsNoteOn(m, 0);
    EXPECT_EQ(bass, 0);
    // The melody shows that the song is still playing; without it, zero bass notes could just mean
    // silence.
    EXPECT_GE(melody, 2);

    // The bass is unmuted first, so that its silence in the next count comes from the drums' solo.
    tapControl(MixerRow::Mute, 1);
    tapControl(MixerRow::Solo, 9);  // the drums alone
    synth.clear();
    runPlaying(1200);
    int drums = 0, others = 0;
    for (const auto& m : synth.messageBytes()) drums += IsNoteOn(m, 9), others += IsNoteOn(m, 0) + IsNoteOn(m, 1);
    EXPECT_GE(drums, 2);
    EXPECT_EQ(others, 0);
    tapControl(MixerRow::Solo, 9);
    // With the last solo off, the flag for the whole mixer has to fall too, or the other channels
    // would stay silent.
    EXPECT_EQ(State().anySolo, 0);
}

TEST_F(EngineLinkTest, LampsLightOnNotesAndGoOutAQuarterSecondAfterTheLast)
{
    launchWithSong();
    showMixer();
    playToJustAfterABeat();
    runPlaying(70);  // one update tick at least
    auto& volume = static_cast<MyVerticalMIDISliderView&>(control(MixerRow::Volume, 0));
    for (int c : {0, 1, 9}) EXPECT_EQ(State().lampLit[c], 1) << c;
    EXPECT_EQ(State().lampLit[5], 0) << "a silent channel stays dark";
    // Index 2 is the blue part of the colour; it is 0 again once the lamp is out.
    EXPECT_NEAR(volume.faderColor()[2], 184 / 255.0f, 0.01f) << "the lit fader takes the activity colour";

    player().playButtonAction();  // pause: no more notes
    ASSERT_FALSE(engine().isPlaying());
    // 100 ms is well inside the 250 ms hold, so the lamp must still be lit although no note
    // follows.
    runPlaying(100);
    EXPECT_EQ(State().lampLit[0], 1) << "held for 250 ms after the last note";
    runPlaying(1100);  // the stopped engine refreshes the player every 0.5 s
    for (int c : {0, 1, 9}) EXPECT_EQ(State().lampLit[c], 0) << c;
    EXPECT_EQ(volume.faderColor()[2], 0);
}

TEST_F(EngineLinkTest, ASentControllerMovesItsControlOnlyWhenTheSequencerSaysSo)
{
    launchWithSong();
    showMixer();
    runPlaying(600);
    ui::View& volume = control(MixerRow::Volume, 2);
    // The test plays the sequencer's part: it writes a sent value by hand, but leaves the flag
    // that announces it at 0.
    State().sentVolume[2] = 55;
    State().mixerSent = 0;
    // Long enough for two of the stopped engine's half-second refreshes, so the value had its
    // chance to be taken over.
    runPlaying(1100);
    EXPECT_NE(State().shownVolume[2], 55) << "nothing was sent";
    // Counted after that wait, so a later rise belongs to the announced value.
    const int draws = volume.drawCount();
    State().mixerSent = 1;
    runPlaying(600);
    EXPECT_EQ(State().shownVolume[2], 55);
    EXPECT_GT(volume.drawCount(), draws);
    const int after = control(MixerRow::Volume, 3).drawCount();
    // The flag is raised again with no new value behind it: the refresh has a reason to look at
    // the mixer, but nothing to redraw on channel 3.
    State().mixerSent = 1;
    runPlaying(600);
    EXPECT_EQ(control(MixerRow::Volume, 3).drawCount(), after) << "an unchanged value is not redrawn";
}

// The click plays on channel 10, which a song of channel 1 leaves unused:
// turning the clicks on while it plays sends that channel a volume with the
// clicks, and its fader moves there.
TEST_F(EngineLinkTest, ClicksTurnedOnGiveTheUnusedClickChannelAVolumeItsFaderShows)
{
    launch();
    ASSERT_TRUE(engine().loadMidiFile(writeSongOutside("No Drums.mid", 8), nullptr));
    showMixer();
    playFor(300);
    ui::View& fader = control(MixerRow::Volume, 9);
    // The fader has to start at 0, so that the 100 found later can only have come with the clicks.
    ASSERT_EQ(State().shownVolume[9], 0);
    const int draws = fader.drawCount();
    synth.clear();
    gWhenToPlayClick.store(3);  // "Always On", as the Metronome screen sets it
    ApplyClickSettings();
    runPlaying(1100);
    // Channel 10 has index 9, hence 0xB9; controller 7 is the channel volume.
    const auto volumes = sentWith(0xB9, 7);
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.back()[2], 100);
    int clicks = 0;
    // The song has no notes of its own on this channel, so a note-on here is a click.
    for (const auto& m : synth.messageBytes()) clicks += IsNoteOn(m, 9);
    EXPECT_GE(clicks, 2);
    EXPECT_EQ(State().shownVolume[9], 100);
    EXPECT_GT(fader.drawCount(), draws);
    render("clicks-on-unused-channel-10");
}

TEST_F(EngineLinkTest, AHeldCueSliderOwnsThePositionAndItsReleaseLocatesToABarStart)
{
    launchWithSong();
    showLyrics();
    playFor(500);
    MySmartUISlider& slider = *player().cueSlider();
    // Touches are given in window points, so the slider's bounds are converted first; the finger
    // then moves along its middle line.
    const gfx::Rect track = slider.convertRectToView(slider.bounds(), nullptr);
    const int finger = ui().touchDown({track.x() + track.width() * 0.2f, track.midY()});
    ui().touchMove(finger, {track.x() + track.width() * 0.4f, track.midY()});
    ui().touchMove(finger, {track.x() + track.width() * 0.5f, track.midY()});
    ui().settle();
    const float held = slider.value();
    // A copy of the place while the finger rests, to compare with after 600 ms of playing.
    const int32_t heldTick = gCuePosition;
    runPlaying(600);
    EXPECT_FLOAT_EQ(slider.value(), held) << "the music does not move a held slider";
    EXPECT_EQ(gCuePosition.load(), heldTick);
    EXPECT_EQ(player().theKaraokeView()->tickToDraw(), heldTick) << "the lyrics show the slider's place";
    ui().touchUp(finger);
    ui().settle();
    const int32_t located = gCuePosition;
    // The whole-number division drops the part within a bar, and S % 768 puts back the offset of
    // the song's start: a tick of 2000 gives 2 * 768 = 1536 plus that offset.
    EXPECT_EQ(located, CueFractionToTick(slider.value(), false) / 768 * 768 + S % 768) << "snapped to its bar";
    EXPECT_EQ(located, BarStartTick(located)) << "the player's own slider snaps to bars";
    // The locate's notes-off handshake sleeps on the test's virtual clock, so
    // the song may have moved on a little since.
    EXPECT_GE(State().nextTick.load(), located);
    EXPECT_LT(State().nextTick.load(), located + kBeat);
    EXPECT_TRUE(engine().isPlaying());
}

TEST_F(EngineLinkTest, TheTopBarsSliderLocatesThroughThePlayerWithoutSnapping)
{
    launchWithSong();
    // Taken from the engine's delegate rather than from the player directly, to show that this
    // route ends at the player.
    MySmartUISliderDelegate* target = engine().playViewDelegate()->cueSliderTouchesTarget();
    ASSERT_EQ(target, static_cast<MySmartUISliderDelegate*>(&player()));
    auto topBarSlider = ui::View::make<MySmartUISlider>(gfx::Rect{0, 0, 300, 30});
    // This slider is in no window, so the test calls the delegate itself in the order of a real
    // touch: down, drag, up. The touched flag must hold from the first to the last.
    topBarSlider->setValue(0.43f);
    target->mySmartUISliderTouchDownInside(*topBarSlider);
    target->mySmartUISliderTouchDragInside(*topBarSlider);
    EXPECT_TRUE(gCueSliderTouched.load());
    target->mySmartUISliderTouchUpInside(*topBarSlider);
    EXPECT_FALSE(gCueSliderTouched.load());
    const int32_t tick = CueFractionToTick(0.43, false);
    // The chosen place must not be a bar's start, or a snapped and an unsnapped locate would look
    // the same.
    ASSERT_NE(tick, BarStartTick(tick));
    EXPECT_EQ(State().nextTick.load(), tick) << "the top bar's slider lands where it was let go";
}

TEST_F(EngineLinkTest, MovingTheSliderWhileStoppedShowsThePlaceWithoutPlaying)
{
    launchWithSong();
    showLyrics();
    runPlaying(600);  // a moment after the tab, as a person's touch comes
    MySmartUISlider& slider = *player().cueSlider();
    const gfx::Rect track = slider.convertRectToView(slider.bounds(), nullptr);
    const int finger = ui().touchDown({track.x() + track.width() * 0.2f, track.midY()});
    ui().touchMove(finger, {track.x() + track.width() * 0.4f, track.midY()});
    ui().touchMove(finger, {track.x() + track.width() * 0.6f, track.midY()});
    ui().settle();
    EXPECT_FALSE(engine().isPlaying());
    // Checked while the finger is still down: the place is already past the first bar of four
    // beats, without waiting for the release.
    EXPECT_GT(State().nextTick.load(), S + 4 * kBeat) << "the lyrics go there at once";
    ui().touchUp(finger);
    runPlaying(600);
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_EQ(player().theKaraokeView()->tickToDraw(), State().nextTick.load());
}

TEST_F(EngineLinkTest, RemoteCommandsAreOfferedWithASongAndAnOpenSynthesiserOnly)
{
    launch();
    for (RemoteCommand c : {RemoteCommand::Play, RemoteCommand::NextTrack, RemoteCommand::ChangePlaybackPosition})
        EXPECT_FALSE(commands().isAvailable(c)) << int(c);
    // Called directly, past the availability check, so the player itself has to refuse without a
    // song.
    EXPECT_EQ(player().onChangePlaybackPositionCommand(3), CommandStatus::NoSuchContent);
    player().myRemoteControlReceivedWithEvent({MyRemoteUIEvent::kPlay});
    EXPECT_FALSE(engine().isPlaying()) << "nothing to play";

    RecordingOwner owner;
    ASSERT_TRUE(engine().loadMidiFile(writeSingAlong(), &owner));
    // Covers one of the half-second refreshes of a stopped engine before the commands are looked
    // up.
    runPlaying(600);
    for (RemoteCommand c : {RemoteCommand::Play, RemoteCommand::Pause, RemoteCommand::TogglePlayPause,
                            RemoteCommand::NextTrack, RemoteCommand::PreviousTrack, RemoteCommand::ChangePlaybackPosition})
        EXPECT_TRUE(commands().isAvailable(c)) << int(c);

    EXPECT_EQ(commands().dispatch({RemoteCommand::Play}), CommandStatus::Success);
    EXPECT_TRUE(engine().isPlaying());
    commands().dispatch({RemoteCommand::TogglePlayPause});
    EXPECT_FALSE(engine().isPlaying());
    commands().dispatch({RemoteCommand::TogglePlayPause});
    EXPECT_TRUE(engine().isPlaying());
    commands().dispatch({RemoteCommand::Pause});
    EXPECT_FALSE(engine().isPlaying());

    // Five seconds in is bar 3 and a half: the place goes to its bar's start.
    EXPECT_EQ(commands().dispatch({RemoteCommand::ChangePlaybackPosition, 5.0}), CommandStatus::Success);
    // At two seconds a bar, 5.0 s is two and a half bars; the two whole ones give S + 2 * 768.
    EXPECT_EQ(State().nextTick.load(), S + 2 * 768);
    EXPECT_EQ(gCuePosition.load(), S + 2 * 768);
    // A relative seek from 4.5 s (bars of 2 s) never lands against its direction.
    struct Seek {
        double target;
        int direction;
        // Without a direction the target's whole bars decide: 5.5 s gives two. Forwards, 6.5 s
        // gives three, which is already ahead; backwards, 3.5 s gives one, which is already
        // behind.
        int32_t lands;
    } seeks[] = {
        {5.5, +1, S + 3 * 768},  // its bar starts before the place: the next bar
        {6.5, +1, S + 3 * 768},  // its bar starts after the place
        {3.5, -1, S + 768},
        {5.5, 0, S + 2 * 768},   // a place of its own snaps as it is
    };
    for (const Seek& seek : seeks) {
        SCOPED_TRACE(seek.target);
        // A seek moves the place, so it is put back to the middle of bar 3 before the next one.
        // This notification sets the exact tick, unsnapped, as the assertion confirms.
        fnd::NotificationCenter::defaultCenter().post(kBarCounterViewHasSetNewPlaybackPosition, nullptr,
                                                      fnd::Value(static_cast<uint32_t>(S + 2 * 768 + 384)));
        ASSERT_EQ(State().nextTick.load(), S + 2 * 768 + 384);
        commands().dispatch({RemoteCommand::ChangePlaybackPosition, seek.target, seek.direction});
        EXPECT_EQ(State().nextTick.load(), seek.lands);
    }

    // The rule is a global that outlives the test, so it is kept here and put back before the
    // calls are compared.
    const int32_t songEndRule = gWhenSongEnds.load();
    gWhenSongEnds.store(4);
    commands().dispatch({RemoteCommand::NextTrack});
    gWhenSongEnds.store(1);
    commands().dispatch({RemoteCommand::NextTrack});
    commands().dispatch({RemoteCommand::PreviousTrack});
    gWhenSongEnds.store(songEndRule);
    // The same next-track command asks the owner for a random song under rule 4 and for the next
    // one under rule 1.
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"random", "next", "previous"}));
}

TEST_F(EngineLinkTest, RemoteCommandsLeaveWithThePlayerScreen)
{
    launchWithSong();
    runPlaying(600);
    EXPECT_TRUE(commands().isAvailable(RemoteCommand::Play));
    player().view()->removeFromSuperview();  // the screen disappears
    // No time passes after the removal, so the commands must be withdrawn at once and not at a
    // later refresh.
    EXPECT_FALSE(commands().isAvailable(RemoteCommand::Play));
}

} // namespace
