/*
 * Keeps a MIDI clock receiver in step with playback through clock, start, continue, stop and song
 * position messages. ticksToFirstClock ties them together: SendSongPositionPointer sets it to the
 * distance from the current tick to the position it announced, and MidiClockStep sends nothing
 * until it is zero.
 */
#include "engine/PlaybackCompanions.h"

#include "engine/CueGlobals.h"
#include "engine/EngineClock.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "songmodel/SongStore.h"

namespace {

constexpr int32_t kTicksPerClock = 8;      // 24 clocks per quarter at 192 ticks
constexpr int32_t kTicksPerSixteenth = 48;
constexpr uint32_t kStartSettleMs = 100;   // receivers need a moment after Start/Continue
constexpr uint32_t kStopSettleMs = 50;

constexpr uint8_t kTimingClock = 0xF8;
constexpr uint8_t kStart = 0xFA;
constexpr uint8_t kContinue = 0xFB;
constexpr uint8_t kStop = 0xFC;
constexpr uint8_t kSongPositionPointer = 0xF2;

bool ClockOut() { return gPlayerState->clockOut != 0; }

} // namespace

void MidiClockStep()
{
    const PlayerState& s = *gPlayerState;
    const int32_t tick = s.nextTick;
    if (tick >= kSongStartTick && tick % kTicksPerClock == 0 && s.ticksToFirstClock == 0) RouteSystemByte(kTimingClock);
}

void SendSongPositionPointer(int32_t tick, int32_t extraSixteenths)
{
    if (!ClockOut()) return;
    PlayerState& s = *gPlayerState;
    int32_t pointer = 0;
    if (tick <= kSongStartTick) {
        // At or before the song start the pointer stays 0 and the clocks wait for the ticks that
        // remain.
        s.ticksToFirstClock = kSongStartTick - tick;
    } else {
        const int32_t d = tick - kSongStartTick;
        const int32_t sixteenths = d / kTicksPerSixteenth;
        const int32_t rest = d % kTicksPerSixteenth;
        // Rounds up to the next sixteenth unless already on one, then adds the lead. At 100 ticks
        // into the song with a lead of 1, sixteenths is 2, rest 4 and k 2: the pointer is 4, and
        // the first clock waits 96 - 4 = 92 ticks, until tick 192.
        const int32_t k = extraSixteenths + 1 - (rest == 0 ? 1 : 0);
        pointer = sixteenths + k;
        s.ticksToFirstClock = kTicksPerSixteenth * k - rest;
    }
    // The 14-bit pointer goes out low seven bits first: 300 is sent as 44, 2.
    RouteSystemMessage(kSongPositionPointer, static_cast<uint8_t>(pointer & 0x7F), static_cast<uint8_t>((pointer >> 7) & 0x7F));
}

void SendMIDIClockStartContinue(int32_t tick)
{
    if (!ClockOut()) return;
    if (tick == kSongStartTick) {
        RouteSystemByte(kStart);
        SleepMilliseconds(kStartSettleMs);
        gPlayerState->ticksToFirstClock = 0;
    } else {
        RouteSystemByte(kContinue);
        // ticksToFirstClock is left alone, since the last song position set it for this resume.
        SleepMilliseconds(kStartSettleMs);
    }
}

void SendMIDIClockStop()
{
    if (!ClockOut()) return;
    RouteSystemByte(kStop);
    SleepMilliseconds(kStopSettleMs);
    // Sent after the stop, so the receiver already stands where a Continue will pick up.
    SendSongPositionPointer(gPlayerState->nextTick, 0);
}

void ApplyPendingLocateWithClock(bool busy, bool busy2)
{
    // While busy the request stays pending for a later call.
    if (busy || busy2 || !gLocatePending.load(std::memory_order_acquire)) return;
    const bool wasPlaying = SuspendPlayback() == 1;
    RequestAllNotesOff();
    const int32_t target = gCuePosition.load(std::memory_order_relaxed);
    // One sixteenth of lead while playing gives the receiver time to follow.
    SendSongPositionPointer(target, wasPlaying ? 1 : 0);
    LocateSong(target, 1);
    // Cleared only after the move, so the request reads as pending until the song has been
    // located.
    gLocatePending.store(false, std::memory_order_release);
    if (wasPlaying) ResumePlayback();
}
