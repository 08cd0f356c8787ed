// The pad's volume slider in the top bar: the system volume (our audio
// output's stream volume) while the built-in synthesiser plays, the MIDI
// master volume while the output goes to a MIDI destination. Turning either
// down to nothing while stopped, or a double tap on its loudspeaker, silences
// every hanging note.

#include "player/TopBarViewController.h"

#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "platform/media/VolumeView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Slider.h"
#include "player/TransportArtwork.h"
#include "util/DeviceTests.h"

#include <cmath>

namespace {

// The MIDI master volume moves in steps of 1/40, so that a drag sends one
// message a step rather than one for every point the finger moves.
long MasterVolumeStep(float volume) { return std::lround(volume * 400) / 10; }

} // namespace

void TopBarViewController::setup_iPadVolumeSlider(bool system)
{
    const gfx::Rect frame{565, 23, IsLandscapeScreen() ? 170.0f : 190.0f, 28};
    std::shared_ptr<ui::View> slider;
    if (system) {
        mMPVolumeView = ui::View::make<media::VolumeView>(frame);
        slider = mMPVolumeView;
    } else {
        mCoreMIDIVolumeView = ui::View::make<ui::Slider>(frame);
        slider = mCoreMIDIVolumeView;
    }
    slider->setAutoresizingMask(ui::FlexibleLeftMargin);
    slider->setCenter({slider->center().x, mViewMiddleYPos + (system ? 5 : 0)});
    view()->addSubview(slider);
    customizeVolumeView(*slider, system);
    slider->setHidden(true);
    if (system) return;

    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto with = [weak](void (TopBarViewController::*handler)(ui::Slider&)) {
        return [weak, handler](ui::Control& sender, const ui::Event*) {
            if (auto self = weak.lock()) (static_cast<TopBarViewController&>(*self).*handler)(static_cast<ui::Slider&>(sender));
        };
    };
    mCoreMIDIVolumeView->addTarget(this, with(&TopBarViewController::coreMIDIVolumeSliderChanged), ui::ControlEventValueChanged);
    mCoreMIDIVolumeView->addTarget(this, with(&TopBarViewController::coreMIDIVolumeSliderTouchEnded),
                                   ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside);
    const float volume = GetPlayerState()->coreMidiMasterVolume;
    mCoreMIDIVolumeView->setValue(volume);
    mSentCoreMIDIVolume = volume;
    mSentCoreMIDIStep = MasterVolumeStep(volume);
}

void TopBarViewController::customizeVolumeView(ui::View& v, bool isMPSlider)
{
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    ui::Slider* slider = nullptr;
    auto recognizer = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        if (auto self = weak.lock()) static_cast<TopBarViewController&>(*self).volumeSliderSingleTapGestureAction(g);
    });
    recognizer->setNumberOfTapsRequired(2);
    if (isMPSlider) {
        auto& volumeView = static_cast<media::VolumeView&>(v);
        volumeView.setMaximumVolumeSliderImage(TransportImageNamed("ios7_slider_white_track"));
        volumeView.setMinimumVolumeSliderImage(TransportImageNamed("ios7_slider_black_track"));
        slider = &volumeView.slider();
        slider->addTarget(this, [weak](ui::Control& sender, const ui::Event*) {
            if (auto self = weak.lock()) static_cast<TopBarViewController&>(*self).myMPVolumeViewAction(static_cast<ui::Slider&>(sender));
        }, ui::ControlEventValueChanged);
        mMPVolumeViewTapGestureRecognizer = recognizer;
    } else {
        slider = static_cast<ui::Slider*>(&v);
        slider->setMinimumTrackTintColor(gfx::Color::black());
        slider->setMaximumTrackTintColor(gfx::Color::white());
        mCoreMIDIVolumeViewTapGestureRecognizer = recognizer;
    }
    slider->addGestureRecognizer(recognizer);
    slider->setMaximumValueImage(TransportImageNamed("speaker_full_volume_iOS7.png"));
}

void TopBarViewController::silenceWhenTurnedDown(float volume, float& previous)
{
    // Notes left hanging while stopped (a paused song, notes played in) go
    // silent when the volume is pulled all the way down.
    if (volume == 0 && previous != 0 && !(mySynthEngine && mySynthEngine->isPlaying())) RequestNotesOffControllers();
    previous = volume;
}

void TopBarViewController::myMPVolumeViewAction(ui::Slider& slider) { silenceWhenTurnedDown(slider.value(), mPreviousSystemVolume); }

void TopBarViewController::volumeSliderSingleTapGestureAction(ui::GestureRecognizer& recognizer)
{
    auto* slider = dynamic_cast<ui::Slider*>(recognizer.view());
    if (recognizer.state() != ui::GestureState::Recognized || !slider) return;
    const gfx::Rect track = slider->trackRectForBounds(slider->bounds());
    if (recognizer.locationInView(slider).x >= track.maxX()) RequestNotesOffControllers();
}

void TopBarViewController::sendCoreMIDIMasterVolume(float volume)
{
    GetPlayerState()->coreMidiMasterVolume = volume;
    SendMasterVolume(volume);
    mSentCoreMIDIVolume = volume;
    mSentCoreMIDIStep = MasterVolumeStep(volume);
}

void TopBarViewController::coreMIDIVolumeSliderChanged(ui::Slider& slider)
{
    const float v = slider.value();
    // Each step the value enters is sent, also one a quick drag jumps into
    // past its first value.
    if (MasterVolumeStep(v) != mSentCoreMIDIStep) sendCoreMIDIMasterVolume(v);
    silenceWhenTurnedDown(v, mPreviousCoreMIDIVolume);
}

void TopBarViewController::coreMIDIVolumeSliderTouchEnded(ui::Slider& slider)
{
    if (slider.value() != mSentCoreMIDIVolume) sendCoreMIDIMasterVolume(slider.value());
}
