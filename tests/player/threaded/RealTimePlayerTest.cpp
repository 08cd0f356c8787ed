// The mixer and the player's update tick against the sequencer on the real
// timer thread and the real clock: the real program, its engine playing a song
// through the recording synthesiser, fingers on the mixer meanwhile.

#include "engine/MySynthEngine.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "player/PlayerViewController.h"
#include "player/mixer/MyMIDISuperView.h"
#include "player/mixer/MyMixerScrollView.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "shell/SettingsStore.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/karaoke/KaraokeFiles.h"
#include "support/synthkit/RecordingSynth.h"
#include "support/ui/UiDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

PlayerState& State() { return *GetPlayerState(); }

// Runs the main run loop instead of sleeping, so that the player's update tick goes on while the
// sequencer's thread plays.
void RunRealMs(int ms) { fnd::RunLoop::main().runForMs(ms); }

class RealTimePlayerTest : public ::testing::Test {
protected:
    RealTimePlayerTest()
    {
        // Saved in the order of SettingKeys(); the destructor pairs keys and values by index, so
        // that order has to stay the same in between.
        for (const SettingKey& key : SettingKeys()) settings.push_back(key.current(nullptr));
        ui::SetAnimationsInstant(true);
        delegate = std::make_shared<OrvantaAppDelegate>();
        ui::Application::shared().setDelegate(delegate);
        // EXPECT, because a constructor cannot use the ASSERT macros, which return from the
        // function.
        EXPECT_TRUE(delegate->didFinishLaunching(ui::Application::shared(), {}));
        driver = std::make_unique<uitest::UiDriver>(*delegate->window());
        // The window gets the delegate's view controller some time after launching, so the run
        // loop turns until it is there or the limit is reached.
        fnd::RunLoop::main().runUntil([this] { return delegate->window()->rootViewController() == delegate->viewController(); }, 5);
    }
    ~RealTimePlayerTest() override
    {
        // Playback ends while the engine still exists; the delegate that gives access to it goes a
        // few lines below.
        if (engine().isPlaying()) engine().stop();
        driver.reset();
        ui::Application::shared().setDelegate(nullptr);
        delegate.reset();
        // Comes before the members are destroyed, so the recording synthesiser is still installed
        // and alive at this point.
        ShutdownOndrelSynth();
        const auto keys = SettingKeys();
        for (size_t i = 0; i < keys.size(); ++i) keys[i].apply(nullptr, settings[i]);
        ui::SetAnimationsInstant(false);
    }
    MySynthEngine& engine() const { return *delegate->mySynthEngine(); }
    PlayerViewController& player() const { return *delegate->viewController()->playerViewController(); }
    MyMixerScrollView& mixer() const { return *player().mixerScrollView(); }
    ui::View& control(MixerRow row, int channel) const { return *mixer().controlWithTag(MixerTag(row, channel)); }

    // Returns with the mixer showing and the song about 200 ms in. Its assertions end only this
    // function, not the test that called it.
    void playSong(const smf::FileBuilder& song)
    {
        const smf::Bytes bytes = song.Build();
        ASSERT_TRUE(engine().loadMidiFile(sandbox.writeFile("Documents/song.mid", std::string(bytes.begin(), bytes.end())), nullptr));
        delegate->viewController()->switchView(2);  // the mixer
        driver->settle();
        player().playButtonAction();
        ASSERT_TRUE(engine().isPlaying());
        RunRealMs(200);
    }
    std::vector<std::vector<uint8_t>> sent(uint8_t status, uint8_t controller) const
    {
        std::vector<std::vector<uint8_t>> out;
        // Only three-byte messages match, with the channel as part of the status. They stay in the
        // order sent, so back() is the latest one.
        for (auto& m : synth.messageBytes())
            if (m.size() == 3 && m[0] == status && m[1] == controller) out.push_back(m);
        return out;
    }

    fndtest::TemporarySandbox sandbox;
    synthkit_test::RecordingSynth synth;
    // Declared after synth so that it is destroyed before it. As members are built before the
    // constructor's body runs, the program launches with the recorder already in place.
    synthkit_test::RecordingSynth::Installed installed{synth};
    std::vector<fnd::Value> settings;
    std::shared_ptr<OrvantaAppDelegate> delegate;
    std::unique_ptr<uitest::UiDriver> driver;
};

TEST_F(RealTimePlayerTest, AFaderMovedWithoutPauseWhilePlayingEndsWhereTheFingerLeftIt)
{
    playSong(karaoke::SingAlongSong());
    for (MixerRow row : {MixerRow::Volume, MixerRow::Pan}) {
        SCOPED_TRACE(int(row));
        ui::View& fader = control(row, 0);
        const gfx::Rect r = fader.convertRectToView(fader.bounds(), nullptr);
        const bool vertical = row == MixerRow::Volume;
        const int finger = driver->touchDown(r.center());
        for (int step = 1; step <= 120; ++step) {
            // Step 39 gives 0.975 and step 40 gives 0, so the finger runs along the fader and
            // jumps back to its start. Step 120 gives 0 too: the finger is lifted at r.y() for
            // volume and at r.x() for pan.
            const float t = float(step % 40) / 40.0f;  // up and down again, three times
            const gfx::Point p = vertical ? gfx::Point{r.midX(), r.y() + r.height() * t} : gfx::Point{r.x() + r.width() * t, r.midY()};
            driver->touchMove(finger, p);
            // A millisecond between moves gives the sequencer's thread the chance to send in the
            // middle of the gesture.
            RunRealMs(1);
        }
        driver->touchUp(finger);
        RunRealMs(100);  // several service passes of the sequencer
        // The MIDI controller numbers of channel volume and pan.
        const int controller = vertical ? 7 : 10;
        const auto messages = sent(0xB0, uint8_t(controller));
        // Far fewer messages than the 120 moves are enough, as the sequencer need not send every
        // value. Being an ASSERT, it also keeps back() below from being called on an empty list.
        ASSERT_GE(messages.size(), 3u) << "the edits reach the synthesiser as they happen";
        const int16_t shown = vertical ? State().shownVolume[0] : State().shownPan[0];
        EXPECT_EQ(messages.back()[2], shown) << "the last value set is the last sent";
        EXPECT_TRUE(engine().isPlaying());
    }
}

TEST_F(RealTimePlayerTest, LampsAndControlsFollowTheSequencer)
{
    // A volume ramp on channel 1 over the first bars, notes on channels 1 and 4 every 125 ms.
    karaoke::TimedTrack ramp;
    // The 32 steps last 4 seconds and raise the volume from 40 to 102. Each note sounds for 24 of
    // its 48 ticks, half the time.
    for (uint32_t i = 0; i < 32; ++i) {
        ramp.Control(i * 48, 0, 7, int(40 + i * 2)).NoteOn(i * 48, 0, 60).NoteOn(i * 48, 3, 64);
        ramp.NoteOff(i * 48 + 24, 0, 60).NoteOff(i * 48 + 24, 3, 64);
    }
    playSong(karaoke::Song(karaoke::ConductorTrack(), {ramp.End()}));
    // With the 200 ms from playSong about 1400 ms have passed, which is step 11 with a volume near
    // 62: well above 40, and the song is still far from its end.
    RunRealMs(1200);
    EXPECT_EQ(State().lampLit[0], 1);
    EXPECT_EQ(State().lampLit[3], 1);
    // No track plays on this channel, so its lamp shows that lamps do not simply all light up.
    EXPECT_EQ(State().lampLit[7], 0);
    EXPECT_GT(State().shownVolume[0], 40) << "the song's own volume changes move the fader";
    // Paused, the sequencer sends no more: the next update tick (half a second
    // apart while stopped) shows what it sent last.
    player().playButtonAction();
    RunRealMs(600);
    EXPECT_EQ(State().shownVolume[0], State().sentVolume[0].load()) << "shown as sent, within an update tick";
    // Now 1100 ms after the pause, long enough for a second update tick.
    RunRealMs(500);
    EXPECT_EQ(State().lampLit[0], 0) << "out once the notes stopped";
}

} // namespace
