#include "engine/Requests.h"

#include "engine/ControllerCache.h"
#include "engine/EngineClock.h"
#include "engine/MIDITimer.h"
#include "engine/OutputRouting.h"
#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "engine/RequestService.h"
#include "engine/SynthOutput.h"

#include <cstdio>

namespace {

// Waits until the sequencer thread has cleared the request byte, or serves it
// here when no timer thread runs to do so. The wait is bounded so that a
// stalled sequencer can never hang the main thread; the request then stays
// set and is served whenever the sequencer runs again.
template <class T>
void AwaitRequest(std::atomic<T>& request, T idle, const char* name)
{
    if (!IsMIDITimerRunning()) {
        ServicePendingCommands();
        return;
    }
    for (uint32_t waited = 0; request.load(std::memory_order_acquire) != idle; ++waited) {
        if (waited >= kRequestWaitMs) {
            std::fprintf(stderr, "%s() not served within %u ms; left pending\n", name, kRequestWaitMs);
            return;
        }
        SleepMilliseconds(1);
        if (!IsMIDITimerRunning()) {
            ServicePendingCommands();
            return;
        }
    }
}

bool TrackRequestPending(const PlayerState& s)
{
    return s.reqAllNotesOff.load(std::memory_order_acquire) != 0 || s.reqTrackNotesOff.load(std::memory_order_acquire) != 0 ||
           s.reqChannelNotesOff.load(std::memory_order_acquire) != kNoChannelRequest;
}

} // namespace

void RequestAllNotesOff()
{
    // The sounding click is ended by the service, on the sequencer thread:
    // the visual click's ring has that thread as its one producer.
    gPlayerState->reqAllNotesOff.store(1, std::memory_order_release);
    AwaitRequest<uint8_t>(gPlayerState->reqAllNotesOff, 0, "RequestAllNotesOff");
}

void RequestChannelNotesOff(uint8_t channel)
{
    if (channel == kNoChannelRequest) return;
    gPlayerState->reqChannelNotesOff.store(channel, std::memory_order_release);
    AwaitRequest<uint8_t>(gPlayerState->reqChannelNotesOff, kNoChannelRequest, "RequestChannelNotesOff");
}

void RequestTrackNotesOff(int8_t track)
{
    gPlayerState->reqTrack.store(track, std::memory_order_relaxed);
    gPlayerState->reqTrackNotesOff.store(1, std::memory_order_release);
    AwaitRequest<uint8_t>(gPlayerState->reqTrackNotesOff, 0, "RequestTrackNotesOff");
}

void RequestNotesOffControllers()
{
    gPlayerState->reqAllNotesOffControllers.store(1, std::memory_order_release);
    AwaitRequest<uint8_t>(gPlayerState->reqAllNotesOffControllers, 0, "RequestNotesOffControllers");
}

void RequestControllerReset(int mode)
{
    if (gWhatMidiManager.load(std::memory_order_relaxed) == kOutputSynth) SendGMSystemOnToSynth();
    if (mode == 1) {
        SendControllerReset();
        return;
    }
    gPlayerState->reqControllerReset.store(1, std::memory_order_release);
    AwaitRequest<uint8_t>(gPlayerState->reqControllerReset, 0, "RequestControllerReset");
}

void RequestPitchBendRange(int mode)
{
    if (mode == 1) {
        SendPitchBendRangeRPN();
        return;
    }
    gPlayerState->reqPitchBendRange.store(1, std::memory_order_release);
    AwaitRequest<uint8_t>(gPlayerState->reqPitchBendRange, 0, "RequestPitchBendRange");
}

int SuspendPlayback()
{
    PlayerState& s = *gPlayerState;
    // seq_cst pairs with the sequencer's store of sequencerInPass before it
    // reads `stopped`: either it sees the stop, or we see its pass running.
    const uint8_t wasStopped = s.stopped.exchange(1, std::memory_order_seq_cst);
    WaitForSequencerPass();
    // Notes-off walk the track table: one still pending (the song end sets
    // one itself) is served before the caller edits the tracks under it.
    if (IsMIDITimerRunning()) {
        for (uint32_t waited = 0; TrackRequestPending(s) && waited < kRequestWaitMs; ++waited) SleepMilliseconds(1);
    }
    return wasStopped ? 0 : 1;
}

void WaitForSequencerPass()
{
    // Passes are short (well under a millisecond), so a real wait is rare;
    // the bound keeps a wedged sequencer from hanging the main thread.
    if (!IsMIDITimerRunning()) return;
    for (uint32_t waited = 0; gPlayerState->sequencerInPass.load(std::memory_order_seq_cst) != 0; ++waited) {
        if (waited >= kRequestWaitMs) {
            std::fprintf(stderr, "WaitForSequencerPass() sequencer busy for %u ms\n", kRequestWaitMs);
            return;
        }
        SleepMilliseconds(1);
    }
}

void ResumePlayback()
{
    gPlayerState->resumedAtMs = GetMilliseconds64();
    gPlayerState->stopped.store(0, std::memory_order_release);
}

void SendPitchBendRangeRPN()
{
    for (uint8_t channel = 0; channel < kMidiChannels; ++channel) {
        const uint8_t status = static_cast<uint8_t>(0xB0 | channel);
        SendAndRecordMessage(status, 101, 0);
        SendAndRecordMessage(status, 100, 0);
        SendAndRecordMessage(status, 6, 2);
        SendAndRecordMessage(status, 38, 0);
        SendAndRecordMessage(status, 101, 127);
        SendAndRecordMessage(status, 100, 127);
    }
}

void SendControllerReset()
{
    for (uint8_t channel = 0; channel < kMidiChannels; ++channel) {
        SendAndRecordMessage(static_cast<uint8_t>(0xE0 | channel), 0, 64);
        SendAndRecordMessage(static_cast<uint8_t>(0xB0 | channel), 1, 0);
        SendAndRecordMessage(static_cast<uint8_t>(0xD0 | channel), 0, 0);
        SendAndRecordMessage(static_cast<uint8_t>(0xB0 | channel), 64, 0);
        SendAndRecordMessage(static_cast<uint8_t>(0xB0 | channel), 123, 0);
    }
    for (uint8_t channel = 0; channel < kMidiChannels; ++channel)
        SendAndRecordMessage(static_cast<uint8_t>(0xB0 | channel), 121, 0);
    ClearControllerCache();
}
