// The pad's volume slider in the real program: the system volume (our audio
// output's stream volume) while the built-in synthesiser plays, the MIDI
// master volume of a MIDI destination otherwise; pulled to nothing while
// stopped, or double-tapped on its loudspeaker, it silences hanging notes.

#include "TopBarFixture.h"

#include "engine/CMidiOutput.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "platform/audio/AudioOutput.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/SystemVolume.h"
#include "platform/media/VolumeView.h"
#include "platform/midi/VirtualEndpoints.h"
#include "platform/ui/Slider.h"
#include "player/TopBarViewController.h"

#include <algorithm>

namespace topbartest {
namespace {

bool IsAllNotesOff(const std::vector<uint8_t>& m) { return m.size() == 3 && (m[0] & 0xF0) == 0xB0 && m[1] == 123 && m[2] == 0; }
bool IsMasterVolume(const std::vector<uint8_t>& m) { return m.size() == 8 && m[0] == 0xF0 && m[1] == 0x7F && m[3] == 0x04 && m[4] == 0x01; }
float MasterVolumeOf(const std::vector<uint8_t>& m) { return static_cast<float>(m[5] | m[6] << 7) / 16383.0f; }

class TopBarVolume : public TopBarTest {
protected:
    TopBarVolume() { media::SystemVolume::shared().setVolume(1); }
    ~TopBarVolume() override
    {
        if (delegate && engine().isPlaying()) engine().stop();
        media::SystemVolume::shared().setVolume(1);
        if (GetPlayerState()) GetPlayerState()->coreMidiMasterVolume = 1.0f;
        gWhatMidiManager.store(kOutputSynth);
    }

    ui::Slider& systemSlider() const { return bar().myMPVolumeView()->slider(); }
    ui::Slider& masterSlider() const { return *bar().myCoreMIDIVolumeView(); }

    gfx::Point inWindow(const ui::View& v, gfx::Point p) const { return v.convertPointToView(p, nullptr); }
    gfx::Point thumbCentre(const ui::Slider& s) const
    {
        const gfx::Rect track = s.trackRectForBounds(s.bounds());
        const gfx::Rect thumb = s.thumbRectForBounds(s.bounds(), track, s.value());
        return inWindow(s, {thumb.midX(), thumb.midY()});
    }
    // A finger on the thumb moved to the point of the track standing for `value`.
    void dragTo(ui::Slider& s, float value)
    {
        const gfx::Rect track = s.trackRectForBounds(s.bounds());
        const gfx::Point from = thumbCentre(s);
        const gfx::Point to = inWindow(s, {track.x() + Slider_kThumbHalf + value * (track.width() - 2 * Slider_kThumbHalf), track.midY()});
        ui().drag(from, to, 10);
    }
    static constexpr float Slider_kThumbHalf = ui::Slider::kThumbSize / 2;

    static size_t NotesOff(const std::vector<std::vector<uint8_t>>& m)
    {
        return static_cast<size_t>(std::count_if(m.begin(), m.end(), IsAllNotesOff));
    }
    // The sequencer thread serves the request on one of its passes: wait for it, a while.
    size_t notesOffToSynth(size_t expected = 16) const
    {
        fnd::RunLoop::main().runUntil([&] { return NotesOff(synth.messageBytes()) >= expected; }, expected ? 3.0 : 0.2);
        return NotesOff(synth.messageBytes());
    }
    void doubleTap(gfx::Point p)
    {
        ui().advanceMs(1000);
        ui().tap(p, 2);
        ui().advanceMs(400);
    }
};

TEST_F(TopBarVolume, WithTheSynthesiserTheSliderIsTheSystemVolume)
{
    launch("ipad");
    ASSERT_NE(bar().myMPVolumeView(), nullptr);
    EXPECT_FALSE(bar().myMPVolumeView()->isHidden());
    EXPECT_TRUE(bar().myCoreMIDIVolumeView()->isHidden());
    EXPECT_EQ(systemSlider().value(), 1.0f);
    EXPECT_NE(systemSlider().maximumValueImage(), nullptr) << "the loudspeaker at the right end";

    dragTo(systemSlider(), 0.5f);
    EXPECT_NEAR(media::SystemVolume::shared().volume(), 0.5f, 0.03f);
    EXPECT_NEAR(audio::StreamGain(), media::SystemVolume::GainForVolume(media::SystemVolume::shared().volume()), 1e-6);

    // The desktop's media controls set the volume: the slider follows.
    media::SystemVolume::shared().setVolume(0.2f);
    EXPECT_EQ(systemSlider().value(), 0.2f);

    // Turned all the way down while stopped: every hanging note stops.
    synth.clear();
    dragTo(systemSlider(), -0.1f);  // past the start
    EXPECT_EQ(media::SystemVolume::shared().volume(), 0.0f);
    EXPECT_EQ(notesOffToSynth(), 16u);
}

TEST_F(TopBarVolume, TurningItDownWhilePlayingLeavesTheNotesAlone)
{
    launch("ipad");
    load(writeSong("Playing.mid", 60));
    engine().pauseContinue();
    ASSERT_TRUE(engine().isPlaying());
    synth.clear();
    dragTo(systemSlider(), -0.1f);  // past the start
    EXPECT_EQ(media::SystemVolume::shared().volume(), 0.0f);
    EXPECT_EQ(notesOffToSynth(0), 0u);
}

TEST_F(TopBarVolume, ADoubleTapOnTheLoudspeakerSilencesEveryNoteAndOnTheTrackNothing)
{
    launch("ipad");
    ui::Slider& s = systemSlider();
    const gfx::Rect speaker = s.maximumValueImageRectForBounds(s.bounds());
    const gfx::Rect track = s.trackRectForBounds(s.bounds());
    synth.clear();
    doubleTap(inWindow(s, {speaker.midX(), speaker.midY()}));
    EXPECT_EQ(notesOffToSynth(), 16u);
    synth.clear();
    doubleTap(inWindow(s, {track.x() + track.width() / 3, track.midY()}));
    EXPECT_EQ(notesOffToSynth(0), 0u);
    EXPECT_EQ(s.value(), 1.0f) << "taps on the track do not move the volume";
}

TEST_F(TopBarVolume, WithAMidiDestinationTheSliderSendsTheMasterVolumeOncePerStepAndWhereTheFingerLetGo)
{
    auto destination = midi::VirtualDestination::create({"volume", "volume", ""});
    launch("ipad");
    int32_t index = -1;
    for (int32_t i = 0; i < g_theMidiOutput.GetNumberOfDestinations(); ++i)
        if (g_theMidiOutput.GetDestinationName(i) == "volume") index = i;
    ASSERT_GE(index, 0);
    gLastSelectedCoreMIDIOutputDevice.store(index);
    engine().setMidiManager(kOutputCoreMIDI);
    ui().settle();
    EXPECT_FALSE(bar().myCoreMIDIVolumeView()->isHidden());
    EXPECT_TRUE(bar().myMPVolumeView()->isHidden());
    EXPECT_EQ(masterSlider().value(), 1.0f) << "it starts at the master volume";

    auto sent = [&] {
        std::vector<float> volumes;
        for (const auto& m : destination->messages())
            if (IsMasterVolume(m)) volumes.push_back(MasterVolumeOf(m));
        return volumes;
    };
    // The value the slider reports while a finger moves it, one after another.
    auto moveTo = [&](float v) {
        masterSlider().setValue(v);
        masterSlider().sendActionsForControlEvents(ui::ControlEventValueChanged);
    };
    moveTo(0.5f);
    destination->clear();
    for (float v : {0.505f, 0.51f, 0.52f}) moveTo(v);
    EXPECT_TRUE(sent().empty()) << "within the step of 0.5";
    moveTo(0.525f);
    moveTo(0.53f);
    moveTo(0.551f);  // a quick finger leaps past 0.55 itself
    moveTo(0.576f);
    const std::vector<float> volumes = sent();
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_NEAR(volumes[0], 0.525f, 1e-3);
    EXPECT_NEAR(volumes[1], 0.551f, 1e-3);
    EXPECT_NEAR(volumes[2], 0.576f, 1e-3);
    EXPECT_NEAR(GetPlayerState()->coreMidiMasterVolume, 0.576f, 1e-6);

    // A real drag ends between two steps: the value at the lift is sent too.
    destination->clear();
    ui().advanceMs(500);
    dragTo(masterSlider(), 0.3f);
    const float lifted = masterSlider().value();
    ASSERT_FALSE(sent().empty());
    EXPECT_NEAR(sent().back(), lifted, 1e-3);
    EXPECT_EQ(GetPlayerState()->coreMidiMasterVolume, lifted);

    // Down to nothing while stopped: the destination's notes stop.
    destination->clear();
    dragTo(masterSlider(), -0.1f);
    EXPECT_EQ(GetPlayerState()->coreMidiMasterVolume, 0.0f);
    fnd::RunLoop::main().runUntil([&] { return NotesOff(destination->messages()) >= 16; }, 3.0);
    EXPECT_EQ(NotesOff(destination->messages()), 16u);
}

} // namespace
} // namespace topbartest
