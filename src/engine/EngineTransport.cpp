// Play, pause/continue and stop as the screens and remote commands call them,
// the preparation that makes sure the session, the timer thread and the
// synthesiser run, and the optional count-down before playback.

#include "engine/MySynthEngine.h"

#include "engine/CueGlobals.h"
#include "engine/EngineClock.h"
#include "engine/EngineSettings.h"
#include "engine/MIDITimer.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "engine/Transport.h"
#include "platform/foundation/Localized.h"
#include "songmodel/SongStore.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kPlayingUpdateInterval = 0.02;
constexpr double kStoppedUpdateInterval = 0.5;
constexpr int32_t kWhenSongEndsReplay = 2;
constexpr int kLongestCountedDelay = 30;

bool SongLoaded() { return gSongLoaded.load(); }

} // namespace

// False as well while no player state exists, so it can be asked before the engine is set up.
bool MySynthEngine::isPlaying() const
{
    return gPlayerState && gPlayerState->stopped.load(std::memory_order_acquire) == 0;
}

// Does not start or stop the sequencer. It fits the update timer to the state and tells the
// observers; callers pass isPlaying() after their command, so what is reported is what really
// happened.
void MySynthEngine::setPlaying(bool playing)
{
    restartUpdateTimer(playing ? kPlayingUpdateInterval : kStoppedUpdateInterval);
    didChangeValue("playing", fnd::Value(playing));
}

void MySynthEngine::deselectQueuedRowWhenStopped()
{
    // Callers run this before they start the sequencer; once a song plays, the queued row is left
    // as it is.
    if (isPlaying() || !mFileQueue || !mFileQueue->indexPath()) return;
    if (QueuedRowTable* table = mFileQueue->tableView()) table->deselectRow(*mFileQueue->indexPath(), true);
    mFileQueue->nilifyAll();
}

// Starts at once, without the count-down that pauseContinue may put first. With no song loaded
// only the state is reported.
void MySynthEngine::play()
{
    deselectQueuedRowWhenStopped();
    if (SongLoaded() && mSequencerReady) {
        privatePrepareForPlayback();
        SequencerPlay();
    }
    setPlaying(isPlaying());
}

void MySynthEngine::pauseContinue()
{
    deselectQueuedRowWhenStopped();
    if (SongLoaded() && mSequencerReady) {
        if (!isPlaying()) {
            privatePrepareForPlayback();
            if (mDelayBeforePlaybackSec > 0) {
                presentDelayBeforePlaybackSheet();
                // Nothing plays yet, so the update timer keeps its half-second interval, which is
                // the step the count-down subtracts per tick.
                return;
            }
        }
        SequencerPauseContinue();
        // A pause in the background leaves the timer thread nothing urgent to do, so it goes back
        // to the slow period.
        if (!isPlaying() && mbAppIsInBackgroundMode) setTimerPeriod(m_kORVSlowTimerPeriod);
    }
    setPlaying(isPlaying());
}

void MySynthEngine::stop()
{
    PlayerState& s = *gPlayerState;
    if (SongLoaded() && mSequencerReady && isPlaying()) SequencerStop();
    if (mbAppIsInBackgroundMode) setTimerPeriod(m_kORVSlowTimerPeriod);
    // The position is rewound only once the sequencer has really stopped, as these values are its
    // own while it plays. This also runs when nothing was playing, so stop after a pause returns
    // to the start.
    if (!isPlaying()) {
        s.nextTick = kSongStartTick;
        s.targetTick = kSongStartTick;
        // The accumulator holds the tick with 12 fractional bits: tick 10 is stored as 40960.
        s.positionAccumulator = static_cast<uint64_t>(kSongStartTick) << 12;
        gCuePosition.store(kSongStartTick);
        DiscardEndReports();
    }
    setPlaying(isPlaying());
    if (gDismissFullScreenAtSongEnd && mPlayViewDelegate) mPlayViewDelegate->publicDismissFullScreenView();
}

// Brings everything playback needs into a running state, then sets the song-end flags. Calling it
// when all is running already changes little, since the helpers test first.
void MySynthEngine::privatePrepareForPlayback()
{
    PlayerState& s = *gPlayerState;
    activateAudioSession();
    startTimerThreadIfStopped();
    startSynthIfStopped();
    const int32_t previous = GetMIDITimerPeriod();
    setTimerPeriod(m_kORVFastTimerPeriod);
    // The pause is taken only when the timer was slow and the click is on, to let the fast period
    // take hold before the first click.
    if (previous == m_kORVSlowTimerPeriod && s.clickOn) SleepMilliseconds(m_kORVSleepAfterSlowTimerPeriodMS);
    s.clockOut = gWhatMidiManager.load() == kOutputCoreMIDI && gMIDIClockOut;
    if (gWhenSongEnds.load() == kWhenSongEndsReplay) {
        // Under the replay rule the sequencer loops by itself, and with stopAtSongEnd at 0 the
        // update timer does not apply the song-end rule.
        s.stopAtSongEnd = 0;
        s.loopOn = 1;
    } else {
        s.stopAtSongEnd = 1;
        s.loopOn = 0;
    }
}

// Flag 0 prepares for playback; other values let the engine go idle, though the synthesiser stays
// on while something is monitored in the background.
void MySynthEngine::configureSynthEngine(int flag)
{
    if (flag == 0) {
        privatePrepareForPlayback();
        return;
    }
    if (mbAppIsInBackgroundMode) setTimerPeriod(m_kORVSlowTimerPeriod);
    if (!monitorInBackground()) stopSynthIfRunning();
}

void MySynthEngine::setPosition(float fraction)
{
    setObserved(mPosition, fraction, "position");
    setNowPlayingInfo();
}

void MySynthEngine::setTempo(int32_t tempo) { setObserved(mTempo, tempo, "tempo"); }

void MySynthEngine::setTranspose(int32_t transpose) { setObserved(mTranspose, transpose, "transpose"); }

void MySynthEngine::presentDelayBeforePlaybackSheet()
{
    mfDelayBeforePlaybackCountDownSeconds = mDelayBeforePlaybackSec;
    mDelaySheetShowing = true;
    if (mScreens) mScreens->presentDelaySheet(fnd::Localized("Delay playback."), formaMiddleAlertLabelText(), fnd::Localized("Play"));
    if (gAutoShowView != 0 && !gSelectionStartsPlayback && mScreens) mScreens->autoSwitchViewIfNeeded();
}

void MySynthEngine::delayBeforePlaybackSheetButtonPressed()
{
    if (!mDelaySheetShowing) return;
    // Cleared before playback starts, so neither a second press nor the next timer tick can start
    // it again.
    mDelaySheetShowing = false;
    if (mScreens) mScreens->dismissDelaySheet();
    private_DelayBeforePlayback_StartPlayback();
}

void MySynthEngine::checkDelayBeforePlayback_CallFromUpdateTimer()
{
    if (!mDelaySheetShowing || mfDelayBeforePlaybackCountDownSeconds <= 0) return;
    // One tick of the stopped update timer is half a second, so a delay of 3 seconds takes six
    // ticks.
    mfDelayBeforePlaybackCountDownSeconds -= kStoppedUpdateInterval;
    if (mfDelayBeforePlaybackCountDownSeconds <= 0) {
        mDelaySheetShowing = false;
        if (mScreens) mScreens->dismissDelaySheet();
        private_DelayBeforePlayback_StartPlayback();
    } else if (mScreens) {
        mScreens->setDelaySheetMiddleText(formaMiddleAlertLabelText());
    }
}

std::string MySynthEngine::formaMiddleAlertLabelText() const
{
    // Halves round away from zero: 2.5 left reads as 3 seconds and 0.5 as 1 second. A value of 31
    // reads as "Forever", 30 is still counted.
    const long n = std::lround(mfDelayBeforePlaybackCountDownSeconds);
    if (n == 1) return "1 second left...";
    if (n > kLongestCountedDelay) return fnd::Localized("Forever");
    char text[48];
    std::snprintf(text, sizeof text, "%ld seconds left...", n);
    return text;
}

// Checks the thread, synthesiser and period again, because the application may have gone to the
// background during the count-down, which slows the timer.
void MySynthEngine::private_DelayBeforePlayback_StartPlayback()
{
    startTimerThreadIfStopped();
    startSynthIfStopped();
    setTimerPeriod(m_kORVFastTimerPeriod);
    // Something else may have started the song during the count-down, and the toggle would then
    // pause it.
    if (SongLoaded() && mSequencerReady && !isPlaying()) SequencerPauseContinue();
    setPlaying(isPlaying());
}
