// The engine's update timer on the main thread: it carries the sequencer's
// reports (click values, due text events, the end of the song or of the tick
// range) to the screens and applies the song-end rule.

#include "engine/MySynthEngine.h"

#include "engine/EngineAlerts.h"
#include "engine/EngineNotifications.h"
#include "engine/EngineSettings.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "engine/Transport.h"
#include "platform/foundation/Clock.h"

#include <cstdio>

namespace {

constexpr double kPlayingUpdateInterval = 0.02;
constexpr double kStoppedUpdateInterval = 0.5;
constexpr double kDelegateRefreshSeconds = 0.05;
constexpr uint32_t kClickEnded = 0;

// The order matters: these are the values stored in gWhenSongEnds, and replay must stay 2 to match
// the constant the transport code compares with.
enum WhenSongEnds : int32_t { kEndStop, kEndNext, kEndReplay, kEndQueued, kEndRandom, kEndQueuedOrReplay };

// Switches SelectionStartsPlayback off for one call, so a song is loaded without starting.
template <typename Call>
bool WithoutSelectionStartingPlayback(Call call)
{
    const bool saved = gSelectionStartsPlayback;
    gSelectionStartsPlayback = false;
    const bool result = call();
    gSelectionStartsPlayback = saved;
    return result;
}

} // namespace

void MySynthEngine::postNotification(const char* name, fnd::Value userInfo) const
{
    fnd::NotificationCenter::defaultCenter().post(name, this, std::move(userInfo));
}

void MySynthEngine::showOKAlert(const std::string& title, const std::string& message) const
{
    if (mScreens)
        mScreens->showOKAlert(title, message);
    else
        std::fprintf(stderr, "alert: %s %s\n", title.c_str(), message.c_str());
}

void MySynthEngine::drainClickRing()
{
    HLTCRingBuffer<uint32_t>* ring = gPlayerState->clickRing;
    if (!ring) return;
    // The count is taken once, so clicks that arrive during the loop wait for the next tick. Two
    // waiting clicks are posted one by one; three or more are discarded.
    const int32_t waiting = ring->Count();
    if (waiting <= 0) return;
    if (waiting > 2) {
        // Too many to show in time: drop them and end the click display.
        uint32_t value = 0;
        for (int32_t i = 0; i < waiting; ++i) ring->Read(&value, 1);
        postNotification(kVisualMetronomeNotification, fnd::Value(static_cast<int64_t>(kClickEnded)));
        return;
    }
    for (int32_t i = 0; i < waiting; ++i) {
        uint32_t value = 0;
        if (ring->Read(&value, 1)) postNotification(kVisualMetronomeNotification, fnd::Value(static_cast<int64_t>(value)));
    }
}

// Posts the tick of the latest text event that is due. If ticks 480 and 960 are both due, only 960
// is sent, since the screens need just the newest position.
void MySynthEngine::drainTextRing()
{
    HLTCRingBuffer<uint64_t>* ring = gPlayerState->textRing;
    if (!ring) return;
    const double now = fnd::Clock::nowSeconds();
    const double start = gPlayerState->textClockStart;
    std::optional<uint32_t> lastTick;
    for (;;) {
        uint64_t entry = 0;
        // An entry read too early cannot be put back into the ring. It is held here and examined
        // before anything newer, which keeps the events in order.
        if (mHeldTextEntry) {
            entry = *mHeldTextEntry;
        } else if (!ring->Read(&entry, 1)) {
            break;
        }
        const TextEventStamp stamp = UnpackTextEventStamp(entry);
        // Stamps are milliseconds from textClockStart: with a start of 100.0 s, a stamp of 250 is
        // due at 100.25 s.
        if (start + stamp.stampMs / 1000.0 > now) {
            mHeldTextEntry = entry; // not due yet: it waits for a later tick
            break;
        }
        mHeldTextEntry.reset();
        lastTick = stamp.tick;
    }
    if (lastTick) postNotification(kNotifyMainWindowAboutNewTextEvent, fnd::Value(static_cast<int64_t>(*lastTick)));
}

void MySynthEngine::emptyTextRing()
{
    // The held entry has already left the ring, so emptying the ring alone would let an old text
    // event through later.
    mHeldTextEntry.reset();
    HLTCRingBuffer<uint64_t>* ring = gPlayerState->textRing;
    if (!ring) return;
    uint64_t entry = 0;
    while (ring->Read(&entry, 1)) {}
}

// One tick: first the click and text reports, then the count-down and the screen refresh, and last
// the end of the song, so reports from before the end are still shown.
void MySynthEngine::updateTimerSelector()
{
    if (!gPlayerState || mTornDown) return;
    PlayerState& s = *gPlayerState;
    drainClickRing();
    drainTextRing();
    if (mDelaySheetShowing) checkDelayBeforePlayback_CallFromUpdateTimer();

    mUpdateAccumulator += isPlaying() ? kPlayingUpdateInterval : kStoppedUpdateInterval;
    // During playback 0.02 s per tick reaches the limit on the third tick, about every 60 ms; when
    // stopped, each tick refreshes. The small tolerance absorbs rounding in the sum.
    if (mUpdateAccumulator >= kDelegateRefreshSeconds - 1e-9) {
        mUpdateAccumulator = 0;
        if (mPlayViewDelegate) mPlayViewDelegate->publicUpdateTimerSelector();
    }

    // stop() takes the report, as a stop of the user's would.
    if (s.maxBarReached) {
        if (isPlaying()) SequencerStop();
        stop();
        ShowInfoAlertFromCString("You have reached max bar length.");
    }
    if (s.songEnded) {
        // The stop comes before the rule: it rewinds the position, and the rule may then load or
        // start a song from a stopped state.
        stop();
        if (s.stopAtSongEnd) applySongEndRule();
        // Reached with nothing playing only if the rule started no song. Without focus or
        // background monitoring the synthesiser then has no more work.
        if (!isPlaying() && mbAppHasResignedActive && !monitorInBackground() && IsSynthRunning()) StopOndrelSynth();
    }
}

bool MySynthEngine::loadNextWithoutStarting()
{
    return WithoutSelectionStartingPlayback([this] { return loadNextMidiFile(); });
}

// Decides what follows a finished song. In shrink mode the finished song is removed from its
// playlist, but only after another has loaded; its place is saved before the load moves the
// selection.
void MySynthEngine::applySongEndRule()
{
    MySynthEnginePlaylistOwnerDelegate* owner = mPlaylistOwner;
    const auto shrink = [&] { return owner ? owner->savePreviousIndexPathAndReturnShrinkMode() : false; };
    // The owner may change with the load: the song that ended was the old owner's.
    const auto deletePrevious = [&] {
        if (owner) owner->deletePreviousSongIfInShrinkMode();
    };
    switch (gWhenSongEnds.load()) {
    case kEndNext:
    case kEndRandom: {
        shrink();
        const bool loaded = gWhenSongEnds.load() == kEndNext ? loadNextMidiFile() : randomlyLoadMidiFile();
        if (loaded) deletePrevious();
        break;
    }
    // A song prepared under this rule loops in the sequencer instead; this serves, for example, a
    // rule switched to replay during playback.
    case kEndReplay:
        play();
        break;
    case kEndQueued:
    case kEndQueuedOrReplay: {
        const bool shrinking = shrink();
        // Read before the load, so the fallback follows the rule in force when the song ended.
        const int32_t rule = gWhenSongEnds.load();
        if (privateLoadNextMidiFileInQueue()) {
            deletePrevious();
        } else if (rule == kEndQueuedOrReplay) {
            // The queue is empty or did not load. Depending on the rule the same song plays again,
            // or in shrink mode the next one is loaded but not started.
            play();
        } else if (shrinking && loadNextWithoutStarting()) {
            deletePrevious();
        }
        break;
    }
    case kEndStop:
    default:
        // Playback stays stopped. Only shrink mode loads the next song, so that the finished one
        // can be deleted.
        if (shrink() && loadNextWithoutStarting()) deletePrevious();
        break;
    }
}
