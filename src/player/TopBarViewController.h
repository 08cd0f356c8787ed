#pragma once
// The transport bar the main screen keeps at the top of every tab: play and
// pause, previous and next (or, in the reduced set, play and the Auto/Wait
// button), the cue slider with the elapsed and remaining time (or bars), the
// song's name, the tempo and transpose boxes on a phone, the visual
// metronome behind the buttons and, on a pad, the volume slider: the system
// volume (our audio output's stream volume) with the built-in synthesiser,
// the MIDI master volume with a MIDI destination.
//
// It is made from its named layout ("TopBarViewController_iPhone_6" on tall
// phone screens, else "TopBarViewController_iOS7", as the main screen
// chooses). Its view is 20 points taller than the main screen's top area:
// the top 20 lie under the status bar, so the controls centre at y 55.
//
// It follows the engine by observing "playing", "filename", "position",
// "fileLoaded", "tempo", "playlistOwner" and "midiManager", and the
// notifications "SetFlowButtonState", "SetFlowOrNextButton" and
// "VisualMetronomeNotification". The cue slider's touches go to the player
// screen (the engine's play-view delegate), which moves the song.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ObserverList.h"
#include "platform/ui/ViewController.h"
#include "player/widgets/MyLabelPickerHost.h"
#include "player/widgets/MySmartUISliderDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace media {
class VolumeView;
}
namespace ui {
class Button;
class GestureRecognizer;
class Label;
class Slider;
class TapGestureRecognizer;
} // namespace ui
class MySmartUISlider;
class MySynthEngine;
class MyTempoView;
class MyTransposeView;
class MyVisualMetronomeView;
class OrvantaViewController;

class TopBarViewController : public ui::ViewController, public MySmartUISliderDelegate, public MyLabelPickerHost {
public:
    // `layoutName`: one of the two layouts above.
    explicit TopBarViewController(std::string layoutName);
    ~TopBarViewController() override;
    std::string className() const override { return "TopBarViewController"; }

    // --- View controller ---
    void connectOutlet(const std::string& name, const std::shared_ptr<ui::View>& view) override;
    void connectAction(const std::string& name, ui::Control& sender, const ui::Event* event) override;
    void viewDidLoad() override;
    // Phone only: places the song's name and the tempo and transpose boxes.
    void viewWillLayoutSubviews() override;
    // A picker open across a rotation closes before it and opens again after.
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation to, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;

    // --- Transport ---
    void playButtonAction();
    // A random song when songs end in random order, else the next one.
    void nextButtonAction();
    void prevButtonAction();
    // Turns "Auto" (selecting a song starts it) into "Wait" and back.
    void flowButtonAction();
    void setFlowButtonState();
    // The button set changed ("Top Bar Contains").
    void setTopBarTransportButtonsNotification();
    void setPlayButtonImages(bool playing);
    void setCueSliderImages(MySmartUISlider& slider);
    void visualMetronomeNotification(const fnd::Notification& notification);
    // The elapsed and remaining time, or the bar and the bars left, of the
    // position shown: the sequencer's while stopped, the cue slider's while playing.
    void updateTimeLabel();

    // --- The cue slider's touches, passed to the player screen ---
    void mySmartUISliderTouchUpInside(MySmartUISlider& slider) override;
    void mySmartUISliderTouchDownInside(MySmartUISlider& slider) override;
    void mySmartUISliderTouchDragInside(MySmartUISlider& slider) override;
    void mySmartUISliderTouchesCancelled(MySmartUISlider& slider) override;

    // --- Arrangement of the buttons for the button set ---
    void setupTransportButtons_iPhoneOnly();
    void setupTransportButtons_iPadOnly();

    // --- Volume (pad) ---
    // Makes the system volume view (true) or the MIDI master volume slider (false), hidden.
    void setup_iPadVolumeSlider(bool system);
    void customizeVolumeView(ui::View& view, bool isMPSlider);
    void myMPVolumeViewAction(ui::Slider& slider);
    // A double tap on the loudspeaker at the slider's right end silences every note.
    void volumeSliderSingleTapGestureAction(ui::GestureRecognizer& recognizer);
    void coreMIDIVolumeSliderChanged(ui::Slider& slider);
    // The value the finger let go at is sent even when it lies between steps.
    void coreMIDIVolumeSliderTouchEnded(ui::Slider& slider);

    void myRemoveObservers();

    // --- Getters ---
    MySmartUISlider* cueSlider() const { return mCueSlider.get(); }
    ui::Label* filenameLabel() const { return mFilenameLabel.get(); }
    ui::Label* timeLabelCurrent() const { return mTimeLabelCurrent.get(); }
    ui::Label* timeLabelLeft() const { return mTimeLabelLeft.get(); }
    ui::Button* playButton() const { return mPlayButton.get(); }
    ui::Button* nextButton() const { return mNextButton.get(); }
    ui::Button* prevButton() const { return mPrevButton.get(); }
    ui::Button* flowButton() const { return mFlowButton.get(); }
    ui::Label* tempoLabel() const { return mTempoLabel.get(); }
    ui::Label* transposeLabel() const { return mTransposeLabel.get(); }
    MyTempoView* myTempoView() const { return mTempoView.get(); }
    MyTransposeView* myTransposeView() const { return mTransposeView.get(); }
    MyVisualMetronomeView* visualMetronomeView() const { return mVisualMetronomeView.get(); }
    uint32_t visualMetronomeValue() const { return mVisualMetronomeValueModel; }
    int totalBars() const { return mTotalBars; }
    media::VolumeView* myMPVolumeView() const { return mMPVolumeView.get(); }
    ui::Slider* myCoreMIDIVolumeView() const { return mCoreMIDIVolumeView.get(); }

    // --- The tempo and transpose boxes' host ---
    ui::View* mainScreenView() override;
    void setEngineTranspose(int32_t transpose) override;

private:
    void observeEngine();
    void engineValueChanged(std::string_view key);
    MySmartUISliderDelegate* playerCueSliderTarget() const;
    void makePhoneControls();
    void sendCoreMIDIMasterVolume(float volume);
    void silenceWhenTurnedDown(float volume, float& previous);

    MySynthEngine* mySynthEngine = nullptr;
    OrvantaViewController* mOrvantaViewController = nullptr;

    std::shared_ptr<ui::Button> mPlayButton, mNextButton, mPrevButton, mFlowButton;
    std::shared_ptr<MySmartUISlider> mCueSlider;
    std::shared_ptr<ui::Label> mTimeLabelCurrent, mTimeLabelLeft, mFilenameLabel;
    std::shared_ptr<ui::Label> mTempoLabel, mTransposeLabel;
    std::shared_ptr<MyTempoView> mTempoView;
    std::shared_ptr<MyTransposeView> mTransposeView;
    std::shared_ptr<MyVisualMetronomeView> mVisualMetronomeView;

    uint32_t mVisualMetronomeValueModel = 0;
    int mTotalBars = 0;
    int mWhatPickerWasDismissed = 0;  // 0 none, 1 tempo, 2 transpose
    float mViewMiddleYPos = 55;
    gfx::Rect mDefaultPlayButtonFrame, mDefaultTimeLabelCurrentFrame;

    std::shared_ptr<media::VolumeView> mMPVolumeView;
    std::shared_ptr<ui::Slider> mCoreMIDIVolumeView;
    std::shared_ptr<ui::TapGestureRecognizer> mMPVolumeViewTapGestureRecognizer, mCoreMIDIVolumeViewTapGestureRecognizer;
    // The last value seen on each volume slider.
    float mPreviousSystemVolume = 0, mPreviousCoreMIDIVolume = 0;
    // The MIDI master volume last sent, and its step of 1/40.
    float mSentCoreMIDIVolume = 1;
    long mSentCoreMIDIStep = 40;

    std::vector<fnd::ObserverToken> mObservations;
};
