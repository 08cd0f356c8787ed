// The engine object's creation and destruction, and how it follows the
// application into and out of the background.

#include "engine/MySynthEngine.h"

#include "engine/EngineNotifications.h"
#include "engine/EngineSettings.h"
#include "engine/MIDITimer.h"
#include "engine/MyMIDIInput.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "engine/SynthOutput.h"
#include "engine/Transport.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/LocalNotifications.h"
#include "platform/foundation/Localized.h"
#include "songmodel/SongStore.h"

#include <cstdio>

namespace {

constexpr double kStoppedUpdateInterval = 0.5;
constexpr uint32_t kInterruptionBegin = 1;
constexpr uint32_t kInterruptionEnd = 0;
constexpr uint32_t kRouteChangeCategoryChange = 3;

// A missing or unreadable picture gives an empty value, so the engine starts without artwork
// rather than failing.
fnd::Value ReadArtwork()
{
    const auto path = fnd::Bundle::main().pathForResource("512x512_original", "png");
    std::string bytes;
    if (!path || !fnd::ReadWholeFile(*path, bytes)) return {};
    return fnd::Value(fnd::Value::Data(bytes.begin(), bytes.end()));
}

} // namespace

// doPrivateInitialize comes first because it sets gPlayerState, which the update timer's handler
// needs: with a null state that handler returns at once. The timer starts at the stopped interval,
// two ticks a second, and setPlaying speeds it up later.
MySynthEngine::MySynthEngine()
{
    doPrivateInitialize();
    observeApplication();
    mbAppHasResignedActive = false;
    mbAppIsInBackgroundMode = false;
    restartUpdateTimer(kStoppedUpdateInterval);
    mSavedBankLoaded = false;
    mNowPlayingArtwork = ReadArtwork();
}

MySynthEngine::~MySynthEngine()
{
    // Detaching here does not keep the input open: destroyAudioStuff also closes it when it finds
    // no engine attached. An input that belongs to another engine is left alone in both places.
    if (g_theIOSMidiInput.engine() == this) g_theIOSMidiInput.setEngine(nullptr);
    // The observers' closures hold a bare this, so they go before the teardown begins.
    mObservations.clear();
    destroyAudioStuff();
}

void MySynthEngine::doPrivateInitialize()
{
    gPlayerState = GetPlayerState();
    // Milliseconds. It has to be set before setupSequencer, which already switches to the fast
    // period.
    m_kORVFastTimerPeriod = IsMultiCoreDevice() ? 5 : 10;
    mMyAudioSessionManager = std::make_unique<MyAudioSessionManager>();
    // The listener is in place before the session is activated, so an interruption or route change
    // reported from then on reaches the engine.
    mMyAudioSessionManager->setListener(this);
    MyAudioSessionManager::setAudioSessionCategory(audio::SessionCategory::MediaPlayback);
    activateAudioSession();
    // When this is false, play and pauseContinue leave the sequencer alone and only report the
    // stopped state.
    mSequencerReady = setupSequencer();
    setMidiManager(kOutputSynth);
}

// Connects each life-cycle notification to its handler. The returned observers are kept in
// mObservations, which the destructor clears, because every closure captures this.
void MySynthEngine::observeApplication()
{
    fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter();
    const auto on = [&](const char* name, std::function<void()> action) {
        mObservations.push_back(center.addObserver(name, nullptr, [action](const fnd::Notification&) { action(); }));
    };
    on(kApplicationWillTerminateNotification, [this] { applicationWillTerminate(); });
    on(kApplicationDidBecomeActiveNotification, [this] { applicationDidBecomeActive(); });
    on(kApplicationWillResignActiveNotification, [this] { applicationWillResignActive(); });
    on(kApplicationWillEnterForegroundNotification, [this] { applicationWillEnterForeground(); });
    on(kApplicationDidEnterBackgroundNotification, [this] { applicationDidEnterBackground(); });
    mObservations.push_back(center.addObserver(kFilesDataModelUpdatedNotification, nullptr,
                                               [this](const fnd::Notification& n) { filesDataModelUpdatedNotification(n); }));
}

// On failure the song store is shut down again and false goes into mSequencerReady. On success the
// song stands at its start with the timer at its slow idle period; privatePrepareForPlayback later
// raises the period and sets stopAtSongEnd and loopOn afresh from the song-end setting.
bool MySynthEngine::setupSequencer()
{
    if (!InitSongStore()) {
        std::fprintf(stderr, "Can't initialize program!\n");
        ShutdownSongStore();
        return false;
    }
    setTimerPeriod(m_kORVFastTimerPeriod);
    LocateToStart(true);
    setTimerPeriod(m_kORVSlowTimerPeriod);
    gPlayerState->stopAtSongEnd = 1;
    gPlayerState->loopOn = 0;
    return true;
}

void MySynthEngine::activateAudioSession() { mMyAudioSessionManager->setActive(true); }

void MySynthEngine::setAudioSessionHardwareIOBufferDuration()
{
    audio::Session& session = audio::Session::shared();
    double rate = session.hardwareSampleRate();
    // Written as a negated test so that NaN falls back to 44100 along with zero and negative
    // rates.
    if (!(rate > 0)) rate = 44100;
    // The setting counts sample frames despite its name, so frames divided by rate gives seconds:
    // 128 / 44100 is about 2.9 ms.
    const audio::Status status = session.setPreferredIOBufferDuration(gCurrentHardwareIOBufferSizeBytes / rate);
    if (status != audio::kNoErr) std::fprintf(stderr, "AudioSessionSetProperty(PreferredHardwareIOBufferDuration) failed! %d\n", status);
}

void MySynthEngine::applyAudioBufferSize()
{
    // The duration is set before the output is reopened, since the reopened output is what takes
    // it up.
    setAudioSessionHardwareIOBufferDuration();
    if (!IsSynthOpen()) return;  // the next output opens with it
    // What is sent while the output changes is lost: no note may be left sounding for a note-off that was.
    const int wasPlaying = SuspendPlayback();
    RequestAllNotesOff();
    ReopenOndrelSynthOutput();
    if (wasPlaying) ResumePlayback();
}

// Replaces the running update timer, as there is only one. Each call restarts the wait for the
// next tick, even when the interval stays the same.
void MySynthEngine::restartUpdateTimer(double interval)
{
    if (mTheUpdateTimer) mTheUpdateTimer->invalidate();
    // After the teardown the old timer is still stopped but no new one is made, because its
    // closure would call into a dismantled engine.
    if (mTornDown) return;
    mUpdateTimerInterval = interval;
    mTheUpdateTimer = fnd::RunLoop::main().scheduleTimer(interval, true, [this](fnd::Timer&) { updateTimerSelector(); });
}

void MySynthEngine::myFireLocalNotification(const std::string& text)
{
    // Earlier notifications are withdrawn first, so repeated messages do not pile up.
    fnd::LocalNotifications::cancelAll();
    fnd::LocalNotifications::presentNow(text);
}

bool MySynthEngine::monitorMidiInBackground() const
{
    return gLastSelectedCoreMIDIInputDevice != -1 && gMonitorMidiInputInBackground;
}

// Tells whether the synthesiser must keep running in the background. Besides MIDI monitoring, a
// running count-down counts: playback has to start when it reaches zero, even with no window on
// the screen.
bool MySynthEngine::monitorInBackground() const
{
    return monitorMidiInBackground() || (mDelaySheetShowing && mDelayBeforePlaybackSec > 0 && mfDelayBeforePlaybackCountDownSeconds > 0);
}

// Takes things down from user to used: input, sequencer, timer thread, update timer and
// synthesiser stop before the song store is shut down.
void MySynthEngine::destroyAudioStuff()
{
    // Set first, so a setPlaying call during or after the teardown cannot schedule another update
    // timer.
    mTornDown = true;
    // The program's input is closed here, while the MIDI layer it listens
    // through still stands, not by its static destructor at exit.
    if (g_theIOSMidiInput.engine() == this || g_theIOSMidiInput.engine() == nullptr) {
        g_theIOSMidiInput.setEngine(nullptr);
        g_theIOSMidiInput.Close();
    }
    // The release store pairs with the acquire load in isPlaying.
    if (gPlayerState) gPlayerState->stopped.store(1, std::memory_order_release);
    if (IsMIDITimerRunning()) StopMIDITimer();
    if (mTheUpdateTimer) mTheUpdateTimer->invalidate();
    mTheUpdateTimer.reset();
    stopIdleCheck();
    if (IsSynthOpen()) ShutdownOndrelSynth();
    ShutdownSongStore();
    mSequencerReady = false;
}

// Like the two helpers below, it tests the state first, so callers can ask for a running or
// stopped synthesiser without knowing which it is.
void MySynthEngine::startSynthIfStopped()
{
    if (!IsSynthRunning()) StartOndrelSynth();
}

void MySynthEngine::stopSynthIfRunning()
{
    if (IsSynthRunning()) StopOndrelSynth();
}

void MySynthEngine::startTimerThreadIfStopped()
{
    if (!IsMIDITimerRunning()) StartMIDITimer();
}

void MySynthEngine::setTimerPeriod(int32_t ms)
{
    if (GetMIDITimerPeriod() != ms) SetMIDITimerPeriod(ms);
}

// On a desktop focus moves between windows all the time: losing it only
// slows an idle timer thread. The synthesiser and the timer thread, which
// MIDI play-through and remote commands need, stop when no window of ours is
// left on the screen (the background), and background monitoring starts then.
void MySynthEngine::applicationWillResignActive()
{
    mbAppHasResignedActive = true;
    if (!isPlaying()) setTimerPeriod(m_kORVSlowTimerPeriod);
    // Cleared so that the first idle check counts only input that arrives from now on.
    setMbReceivedMIDIInputMessages(false);
}

void MySynthEngine::applicationDidEnterBackground()
{
    mbAppIsInBackgroundMode = true;
    if (!isPlaying()) {
        setTimerPeriod(m_kORVSlowTimerPeriod);
        // The timer thread stops together with the synthesiser; with monitoring on, both stay and
        // the thread merely runs slower.
        if (!monitorInBackground()) {
            stopSynthIfRunning();
            if (IsMIDITimerRunning()) StopMIDITimer();
        }
    }
    // Asked again outside the branch above because it also holds while a song is playing.
    if (monitorInBackground()) {
        startSynthIfStopped();
        activateAudioSession();
        if (monitorMidiInBackground()) {
            if (mTheCheckMidiInputTimer) mTheCheckMidiInputTimer->invalidate();
            // A timeout of zero or less would give the repeating timer no usable interval, so it
            // becomes one second.
            const double every = gMIDIInputIdleTimeOut > 0 ? gMIDIInputIdleTimeOut : 1;
            mTheCheckMidiInputTimer = fnd::RunLoop::main().scheduleTimer(every, true, [this](fnd::Timer&) { checkMidiInputTimerSelector(); });
        }
    }
}

// A window back on the screen plays through again before it has the focus.
void MySynthEngine::applicationWillEnterForeground()
{
    mbAppIsInBackgroundMode = false;
    startTimerThreadIfStopped();
    startSynthIfStopped();
    stopIdleCheck();
}

// Runs once per idle timeout and looks at a flag that it clears each time. Silence is therefore
// noticed after one to nearly two periods: with 3600 seconds, an event just after one check is
// forgiven at the next and reported at the one after.
void MySynthEngine::checkMidiInputTimerSelector()
{
    if (monitorMidiInBackground() && mbAppHasResignedActive && !mbReceivedMIDIInputMessages() && IsSynthRunning() && !isPlaying()) {
        char text[160];
        std::snprintf(text, sizeof text, "No MIDI events has arrived for the last %d minutes.", gMIDIInputIdleTimeOut / 60);
        myFireLocalNotification(std::string(text) +
                                " Bring Orvanta front to resume monitoring of MIDI input or turn off monitoring in the Settings view.");
        // With the synthesiser stopped, the IsSynthRunning test above fails at later checks, so
        // the message is not repeated every period.
        StopOndrelSynth();
    }
    setMbReceivedMIDIInputMessages(false);
}

void MySynthEngine::applicationDidBecomeActive()
{
    mbAppHasResignedActive = false;
    activateAudioSession();
    // The thread is started before its period is set. The fast period applies here even with
    // nothing playing, so playback started from an active window needs no switch from the slow
    // one.
    startTimerThreadIfStopped();
    setTimerPeriod(m_kORVFastTimerPeriod);
    startSynthIfStopped();
    setMbReceivedMIDIInputMessages(false);
    stopIdleCheck();
}

void MySynthEngine::stopIdleCheck()
{
    if (mTheCheckMidiInputTimer) mTheCheckMidiInputTimer->invalidate();
    mTheCheckMidiInputTimer.reset();
}

// At the beginning it pauses and remembers whether a song was playing; at the end it resumes only
// in that case.
void MySynthEngine::interruptionListenerMethod(uint32_t state)
{
    if (state == kInterruptionBegin) {
        mWasPlayingBeforeInterruption = isPlaying();
        if (mWasPlayingBeforeInterruption) {
            pauseContinue();
            // Stopping our own synthesiser does not silence an external instrument, so each of the
            // 16 channels gets controller 123, All Notes Off. Channel index 9, for example, gives
            // status byte 0xB9.
            if (gWhatMidiManager.load() == kOutputCoreMIDI)
                for (uint8_t channel = 0; channel < 16; ++channel) RouteChannelMessage(static_cast<uint8_t>(0xB0 | channel), 123, 0);
        }
        stopSynthIfRunning();
    } else if (state == kInterruptionEnd) {
        // The session layer has no "should not resume" kind of end.
        if (mWasPlayingBeforeInterruption) {
            startTimerThreadIfStopped();
            startSynthIfStopped();
            // pauseContinue is a toggle: without the test it would pause a song that was started
            // again in the meantime.
            if (!isPlaying()) pauseContinue();
        } else if (!mbAppIsInBackgroundMode || monitorInBackground()) {
            // The audio output is back (a lost device opened again): MIDI
            // play-through sounds again wherever the synthesiser would run.
            startSynthIfStopped();
        }
        // Reset so that a second end without a new beginning does not start playback.
        mWasPlayingBeforeInterruption = false;
    } else {
        std::fprintf(stderr, "Unknown AudioSession interruption state %u\n", state);
    }
}

// Pauses a playing song when the sound moves to the speaker, for instance after headphones are
// unplugged. MIDI output does not pass through the audio route, so it plays on.
void MySynthEngine::propertyListenerMethod(uint32_t propertyId, const audio::RouteChange& change)
{
    if (propertyId != kAudioSessionProperty_AudioRouteChange) {
        std::fprintf(stderr, "inPropertyID != kAudioSessionProperty_AudioRouteChange %u\n", propertyId);
        return;
    }
    if (gWhatMidiManager.load() == kOutputCoreMIDI) return;
    if (static_cast<uint32_t>(change.reason) == kRouteChangeCategoryChange || !isPlaying()) return;
    if (change.newRoute != "Speaker") return;
    pauseContinue();
    // Without the focus no question is asked and the song simply stays paused.
    if (!mbAppHasResignedActive && mScreens)
        mScreens->presentQuestion(kHeadphonesRemovedAlertTag, "Audio Playback Paused", "Resume playback?",
                                  fnd::Localized("Cancel"), fnd::Localized("OK"));
}

void MySynthEngine::alertViewClickedButtonAtIndex(int32_t tag, int32_t buttonIndex)
{
    // Button 1 is OK, the second title passed to presentQuestion; Cancel leaves the song paused.
    if (tag == kHeadphonesRemovedAlertTag && buttonIndex == 1) pauseContinue();
}
