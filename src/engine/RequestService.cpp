/*
 * Carries out the requests other threads leave as flags in the player record, then sends the mixer
 * values still pending. A flag is read with acquire, so data stored before it was raised is
 * visible, and is cleared with release once served; raising it again before then adds no second
 * run. The order matters: GM System On goes first and the mixer values last, so values set by the
 * user are not overwritten by a reset served in the same call.
 */
#include "engine/RequestService.h"

#include "engine/ControllerCache.h"
#include "engine/OutputRouting.h"
#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "engine/Sequencer.h"

namespace {

constexpr uint8_t kGMSystemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

// Serves a request whose byte is set, then clears the byte.
template <class Serve>
void ServeRequest(std::atomic<uint8_t>& request, Serve serve)
{
    if (!request.load(std::memory_order_acquire)) return;
    serve();
    request.store(0, std::memory_order_release);
}

// Each value is taken with an exchange, so one the main thread stores while
// it is being sent stays pending for the next service instead of being wiped.
void SendPendingValue(RelaxedAtomic<int16_t>& pending, uint8_t status, uint8_t controller)
{
    // Taking the value also marks the entry empty, so a value goes out once however often this
    // runs.
    const int16_t value = pending.exchange(-1);
    if (value == -1) return;
    // A program change carries its value in the first data byte, a controller in the second.
    // RouteChannelMessage is used rather than SendAndRecordMessage, so the sent tables and
    // mixerSent stay unchanged.
    if ((status & 0xF0) == 0xC0)
        RouteChannelMessage(status, static_cast<uint8_t>(value), 0);
    else
        RouteChannelMessage(status, controller, static_cast<uint8_t>(value));
}

void SendPendingMixerValues()
{
    PlayerState& s = *gPlayerState;
    // Cleared before the values are taken: a value stored after this raises
    // the flag again and is sent by the next service.
    if (!s.mixerPending.exchange(0, std::memory_order_acq_rel)) return;
    const uint8_t* numbers = s.pendingControllerNumbers; // pan, reverb, chorus, volume
    for (int c = 0; c < kMidiChannels; ++c) {
        const auto controller = static_cast<uint8_t>(0xB0 | c);
        SendPendingValue(s.pendingProgram[c], static_cast<uint8_t>(0xC0 | c), 0);
        SendPendingValue(s.pendingVolume[c], controller, numbers[3]);
        SendPendingValue(s.pendingPan[c], controller, numbers[0]);
        SendPendingValue(s.pendingReverb[c], controller, numbers[1]);
        SendPendingValue(s.pendingChorus[c], controller, numbers[2]);
    }
}

} // namespace

void ServicePendingCommands()
{
    PlayerState& s = *gPlayerState;
    ServeRequest(s.reqGMSystemOn, [] { RouteSysEx(kGMSystemOn, sizeof kGMSystemOn); });
    ServeRequest(s.reqReverbResend, [] {
        uint8_t values[16] = {};
        uint16_t mask = 0;
        CollectCachedController(91, values, &mask);
        // A mask bit marks a channel with a cached value; the others are skipped rather than sent
        // 0. Routing applies the current reverb factor to the cached value, so a changed factor is
        // heard.
        for (int c = 0; c < kMidiChannels; ++c)
            if (mask & (1u << c)) RouteChannelMessage(static_cast<uint8_t>(0xB0 | c), 91, values[c]);
    });
    // The byte holds the channel itself and 0 is a valid one, so ServeRequest, which takes 0 as no
    // request, can't be used.
    if (const uint8_t channel = s.reqChannelNotesOff.load(std::memory_order_acquire); channel != kNoChannelRequest) {
        for (int t = 0; t < kSongTracks; ++t) SendTrackChannelNotesOff(channel, t);
        s.reqChannelNotesOff.store(kNoChannelRequest, std::memory_order_release);
    }
    ServeRequest(s.reqAllNotesOff, [] {
        EndClickNote();
        for (int t = 0; t < kSongTracks; ++t) SendTrackNotesOff(t);
        ReleaseSustainPedals();
    });
    ServeRequest(s.reqTrackNotesOff, [&s] {
        // A relaxed load is enough, as the acquire on the flag covers a track stored before it. A
        // track out of range sends nothing, yet the request is still cleared.
        const int track = s.reqTrack.load(std::memory_order_relaxed);
        if (track >= 0 && track < kSongTracks) SendTrackNotesOff(track);
    });
    ServeRequest(s.reqPitchBendRange, [] { SendPitchBendRangeRPN(); });
    ServeRequest(s.reqAllNotesOffControllers, [] {
        for (int c = 0; c < kMidiChannels; ++c) SendAndRecordMessage(static_cast<uint8_t>(0xB0 | c), 123, 0);
    });
    ServeRequest(s.reqControllerReset, [] { SendControllerReset(); });
    ServeRequest(s.reqFullVolume, [] {
        for (int c = 0; c < kMidiChannels; ++c) {
            // Volume and expression both scale loudness, so both are raised; only volume reaches
            // the sent tables.
            SendAndRecordMessage(static_cast<uint8_t>(0xB0 | c), 7, 127);
            SendAndRecordMessage(static_cast<uint8_t>(0xB0 | c), 11, 127);
        }
    });
    ServeRequest(s.reqMasterVolumeFull, [] { SendMasterVolume(1.0f); });
    // Coming after the full-volume request, a pending volume of 90 replaces the 127 just sent.
    SendPendingMixerValues();
}
