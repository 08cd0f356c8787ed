// How the player screen follows and drives the engine: its share of the
// update timer (pending locate, position, tempo signal, mixer lamps and rows),
// the engine's observed properties, the cue sliders and every other change of
// the position, the lyrics on text events and the play button.
//
// The update tick runs every 60 ms while playing: it reads the playback state
// without locks and redraws only what changed.

#include "player/PlayerViewController.h"

#include "engine/CueGlobals.h"
#include "engine/EngineClock.h"
#include "engine/EngineNotifications.h"
#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "engine/Transport.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "player/ExternalScreens.h"
#include "player/karaoke/MyKaraokeView.h"
#include "player/mixer/MyMixerScrollView.h"
#include "player/widgets/MyLabelPickerBoxes.h"
#include "player/widgets/MySmartUISlider.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/SongLocate.h"

#include <algorithm>

namespace {

// A lamp stays lit this long after the last note of its channel.
constexpr uint32_t kLampHoldMs = 250;

// The player state is reached through a pointer that is not tested, so GetPlayerState has to give
// one before any of these methods run.
PlayerState& State() { return *GetPlayerState(); }

int32_t NowTick() { return static_cast<int32_t>(State().nextTick.load()); }

} // namespace

// ----------------------------------------------------------- update tick

void PlayerViewController::publicUpdateTimerSelector()
{
    if (isViewLoaded()) updateTimerSelector();
}

// One tick in a fixed order: a pending locate is carried out first, then the position is
// published, then the tempo display is woken and the mixer brought up to date. Publishing before
// the locate would show the old place for one more tick.
void PlayerViewController::updateTimerSelector()
{
    PlayerState& s = State();
    // Read once, so that the locate and the position push of one tick agree on whether the slider
    // is held.
    const bool touched = gCueSliderTouched;
    // With clockOut set the locate is left to ApplyPendingLocateWithClock, which is told about the
    // held slider. Without it the locate is done here, and a held slider or a stopped player
    // leaves gLocatePending set for a later tick.
    if (s.clockOut) {
        ApplyPendingLocateWithClock(touched, false);
    } else if (gLocatePending && !touched && s.stopped.load(std::memory_order_acquire) == 0) {
        LocateSong(gCuePosition, 1);
        gLocatePending = false;
    }

    // gForcePositionPush lets a stopped player publish its position once. While the slider is held
    // the flag is not cleared, so the push happens on the first tick after the release.
    if ((gForcePositionPush || s.stopped.load(std::memory_order_acquire) == 0) && !touched) {
        // The place first: the position's observers and Now Playing read it.
        const int32_t tick = NowTick();
        gCuePosition = tick;
        gForcePositionPush = false;
        if (mySynthEngine) mySynthEngine->setPosition(static_cast<float>(TickToCueFraction(tick)));
    }

    // A nonzero currentTempo works as a signal that is used up here: the display is woken once and
    // the zero keeps later ticks quiet until it is set again.
    if (s.currentTempo != 0) {
        // The value only wakes the tempo display's observers.
        if (mySynthEngine) mySynthEngine->setTempo(0);
        s.currentTempo = 0;
    }
    handleTimerMixer();
    updateRemoteCommandGate();
}

// Two passes over the channels. The first switches the note lamps, the second redraws the mixer
// rows whose sent value differs from the shown one. Both redraw single subviews by tag, so an idle
// mixer costs next to nothing per tick.
void PlayerViewController::handleTimerMixer()
{
    PlayerState& s = State();
    MyMixerScrollView& mixer = *mMixerScrollView;
    const uint32_t now = GetMilliseconds();
    for (int c = 0; c < kMidiChannels; ++c) {
        const int tag = MixerTag(MixerRow::Volume, c);
        if (s.noteLamps[c]) {
            s.noteLamps[c] = 0;
            // Each new note moves the switch-off time on, but only the change from dark to lit
            // redraws. A note seen at 1000 ms sets 1250; another seen at 1120 moves that to 1370
            // without a redraw.
            s.lampOffMs[c] = static_cast<int32_t>(now + kLampHoldMs);
            if (!s.lampLit[c]) {
                s.lampLit[c] = 1;
                mixer.updateSubViewByTagNumber(tag);
            }
        } else if (s.lampLit[c] && fnd::MsBetween(static_cast<uint32_t>(s.lampOffMs[c].load()), now) > 0) {
            s.lampLit[c] = 0;
            mixer.updateSubViewByTagNumber(tag);
        }
    }

    if (!s.mixerSent) return;
    // Cleared before the rows are compared, so that a value sent during the pass raises the flag
    // again and is picked up on the next tick. Clearing it afterwards could lose that change.
    s.mixerSent = 0;
    struct Row {
        RelaxedAtomic<int16_t>* sent;
        RelaxedAtomic<int16_t>* shown;
        MixerRow row;
    };
    const Row rows[] = {{s.sentVolume, s.shownVolume, MixerRow::Volume},
                        {s.sentPan, s.shownPan, MixerRow::Pan},
                        {s.sentProgram, s.shownProgram, MixerRow::Program},
                        {s.sentChorus, s.shownChorus, MixerRow::Chorus},
                        {s.sentReverb, s.shownReverb, MixerRow::Reverb}};
    for (int c = 0; c < kMidiChannels; ++c)
        for (const Row& r : rows) {
            // Copied once, so the value compared is the value recorded as shown even if the sent
            // one changes in between.
            const int16_t sent = r.sent[c];
            if (sent == r.shown[c]) continue;
            r.shown[c] = sent;
            mixer.updateSubViewByTagNumber(MixerTag(r.row, c));
        }
}

// ------------------------------------------------------ engine properties

void PlayerViewController::addOrRemoveSynthEngineObservers(bool add)
{
    // Emptied whatever the argument, so that calling this twice with true does not leave two sets
    // of observers. The callbacks capture this, so the list must be emptied before the controller
    // goes away.
    mEngineObservers.clear();
    if (!add || !mySynthEngine) return;
    mEngineObservers.push_back(mySynthEngine->addObserver("playing", [this](const fnd::KeyValueChange&) { observePlaying(); }));
    mEngineObservers.push_back(mySynthEngine->addObserver("position", [this](const fnd::KeyValueChange&) { observePosition(); }));
    mEngineObservers.push_back(mySynthEngine->addObserver("fileLoaded", [this](const fnd::KeyValueChange&) { observeFileLoaded(); }));
    mEngineObservers.push_back(mySynthEngine->addObserver("tempo", [this](const fnd::KeyValueChange&) {
        if (mMyTempoView->redrawNeeded()) mMyTempoView->setNeedsDisplay();
    }));
    mEngineObservers.push_back(mySynthEngine->addObserver("transpose", [this](const fnd::KeyValueChange&) {
        privateSetNeedsDisplayForAllKaraokeViews();  // chord names follow the transposition
    }));
}

// Runs on both starting and stopping. The position is published in both cases, which brings the
// slider to the engine's place through observePosition; popovers are dismissed only on a start and
// the value pickers only on a stop.
void PlayerViewController::observePlaying()
{
    const bool playing = mySynthEngine->isPlaying();
    setPlayButtonImages(playing);
    if (playing) fnd::NotificationCenter::defaultCenter().post(kMyDismissPopoverIfNeeded, nullptr);
    // Playback may have started elsewhere (the start, a count-in): shown from there at once.
    if (playing && !gCueSliderTouched) gCuePosition = NowTick();
    mySynthEngine->setPosition(static_cast<float>(TickToCueFraction(NowTick())));
    mCurrentLeftMixerChannel = currentLeftMixerChannel();
    privateSetNeedsDisplayForAllKaraokeViews();
    mySynthEngine->setTempo(0);
    if (!playing) {
        mMyTempoView->dismissPickerViewIfVisible();
        mMyTransposeView->dismissPickerViewIfVisible();
        mMyBarcounterView->dismissPickerViewIfVisible();
    }
    updateRemoteCommandGate();
}

// The slider is moved here rather than by those who change the position: whoever calls setPosition
// on the engine, be it the timer, a drag or a locate, gets the slider and the counters updated
// through this observer.
void PlayerViewController::observePosition()
{
    mCueSlider->setValue(mySynthEngine->position());
    if (ui::Device::current().isPad()) {
        if (mMyBarcounterView->redrawNeeded()) mMyBarcounterView->setNeedsDisplay();
        if (mMySignatureView->redrawNeeded()) mMySignatureView->setNeedsDisplay();
    }
    if (State().tempoMapOn) mySynthEngine->setTempo(0);  // the tempo display follows the tempo changes
}

void PlayerViewController::observeFileLoaded()
{
    const bool loaded = mySynthEngine->isFileLoaded();
    mCueSlider->setEnabled(loaded);
    mPlayButton->setEnabled(loaded);
    mySynthEngine->setTempo(0);
    mMyTransposeView->setNeedsDisplay();
    if (mMySignatureView->redrawNeeded()) mMySignatureView->setNeedsDisplay();
    updateRemoteCommandGate();
}

// ------------------------------------------------------------- position

void PlayerViewController::setNewPlaybackPosition(int32_t tick)
{
    PlayerState& s = State();
    const bool playing = mySynthEngine && mySynthEngine->isPlaying();
    gCuePosition = tick;
    // Stopped, nothing else advances nextTick, and NowTick reads it for the display. While playing
    // it is left to the locate, as the engine is working from it.
    if (!playing) s.nextTick = tick;
    if (s.clockOut) {
        // The request is marked as pending before the attempt. The slider counts as released here,
        // hence the first false.
        gLocatePending = true;
        ApplyPendingLocateWithClock(false, false);
    } else {
        LocateSong(tick, 1);
    }
    if (mySynthEngine) mySynthEngine->setTempo(0);
    privateSetNeedsDisplayForAllKaraokeViews();
    if (mySynthEngine) mySynthEngine->setPosition(static_cast<float>(TickToCueFraction(tick)));
}

double PlayerViewController::clampedSliderValue(const MySmartUISlider& slider) const
{
    const float v = slider.value();
    // Written as a negated comparison so that a value that is not a number also gives 0, which
    // std::min would not ensure.
    if (!(v > 0)) return 0;
    return std::min(v, 1.0f);
}

// While this flag is set the timer neither publishes positions nor carries out a locate of its
// own, and text events do not redraw the lyrics during playback. The end of the touch has to clear
// it, or the display would stay frozen.
void PlayerViewController::mySmartUISliderTouchDownInside(MySmartUISlider&) { gCueSliderTouched = true; }

// A drag is only a preview: it moves the shown place but does not locate the song, so the music
// plays on undisturbed until the release.
void PlayerViewController::mySmartUISliderTouchDragInside(MySmartUISlider& slider)
{
    const double v = clampedSliderValue(slider);
    // The second argument tells the conversion whether the slider is this screen's own cue slider
    // or another one that reports to the same methods.
    const int32_t tick = CueFractionToTick(v, &slider == mCueSlider.get());
    gCuePosition = tick;
    // Stopped, the lyrics show the place at once.
    if (!mySynthEngine || !mySynthEngine->isPlaying()) State().nextTick = tick;
    privateSetNeedsDisplayForAllKaraokeViews();
    // The slider's own fraction is published, not one converted back from the whole tick, so that
    // rounding does not shift the knob under the finger.
    if (mySynthEngine) mySynthEngine->setPosition(static_cast<float>(v));
}

void PlayerViewController::mySmartUISliderTouchUpInside(MySmartUISlider& slider) { cueSliderTouchUpCancelAction(slider); }
void PlayerViewController::mySmartUISliderTouchesCancelled(MySmartUISlider& slider) { cueSliderTouchUpCancelAction(slider); }

// A cancelled touch is treated like a release: the song goes to where the slider stands, not back
// to where the drag began.
void PlayerViewController::cueSliderTouchUpCancelAction(MySmartUISlider& slider)
{
    gCueSliderTouched = false;
    setNewPlaybackPosition(CueFractionToTick(clampedSliderValue(slider), &slider == mCueSlider.get()));
}

// ---------------------------------------------------------------- lyrics

void PlayerViewController::redrawKaraokeScreenOnMainThread(int32_t tick)
{
    // The lyrics view is used below without a null test, so this check stands in for one.
    if (!isViewLoaded()) return;
    // While a held slider owns the display, the music does not move it.
    if (mySynthEngine && mySynthEngine->isPlaying() && gCueSliderTouched) return;
    mTheKaraokeView->setNeedsDisplayForTick(tick);
    for (const auto& display : mExternalDisplaysArray)
        if (MyKaraokeView* host = display->hostView()) host->setNeedsDisplayForTick(tick);
}

void PlayerViewController::privateSetNeedsDisplayForAllKaraokeViews()
{
    if (mTheKaraokeView) mTheKaraokeView->setNeedsDisplay();
    setNeedsDisplayExternalScreens();
}

// ------------------------------------------------------------ play button

void PlayerViewController::playButtonAction()
{
    if (!mySynthEngine) return;
    mySynthEngine->pauseContinue();
    // isPlaying is asked after pauseContinue, so the view switches when the press started playback
    // and not when it paused it.
    if (gAutoShowView != 0 && mySynthEngine->isPlaying() && mOrvantaViewController)
        mOrvantaViewController->publicAutoSwitchViewIfNeeded();
}
