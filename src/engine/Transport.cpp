/*
 * Drives play, stop and pause for the sequencer through the shared gPlayerState, and converts cue
 * slider positions to song ticks and back. Starting playback sets up the count-in, locates the
 * song, sends the MIDI clock message and only then resumes the sequencer. Halting it suspends the
 * sequencer first, then sends clock stop and requests all notes off. The listener is told last,
 * once the state has settled, and may be null.
 */
#include "engine/Transport.h"

#include "engine/EngineClock.h"
#include "engine/OutputRouting.h"
#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

#include <atomic>
#include <algorithm>
#include <cmath>

int32_t gWhereToStart = 0;

namespace {

constexpr int32_t kWhereToStartBarBefore = 2;
constexpr uint32_t kStopSettleMs = 20; // lets the pass in flight finish its messages

std::atomic<int32_t> gSongModified{0};

void Notify(TransportListener* listener)
{
    if (listener) listener->transportStateChanged();
}

SongSlot* PlayedSlot()
{
    CurrentSong* song = gPlayerState->currentSong;
    return song ? song->slot : nullptr;
}

bool IsPlaying() { return gPlayerState->stopped.load(std::memory_order_acquire) == 0; }

// Suspending must come first and the wait second: a pass still in flight could otherwise sound a
// note after the all-notes-off request and leave it hanging.
void StopForTransport()
{
    SuspendPlayback();
    SleepMilliseconds(kStopSettleMs);
    SendMIDIClockStop();
    RequestAllNotesOff();
}

} // namespace

void PrepareCountIn()
{
    PlayerState& s = *gPlayerState;
    if (gWhereToStart != kWhereToStartBarBefore) {
        s.countInTicks = 0;
        return;
    }
    // -1 remains when no count-in bar could be worked out: no usable time signature at the song
    // start, or a position already before it.
    s.countInTicks = -1;
    if (s.nextTick == kSongStartTick) {
        ConductorList* list = s.signatureList;
        EventCell* cell = list ? FindLastEventAtOrBefore(list->first, kSongStartTick) : nullptr;
        // The zero check on data2 also guards the division below.
        if (!cell || cell->status != kStatusTimeSignature || cell->data2 == 0) return;
        list->cursor = cell;
        s.ticksPerBeat = static_cast<uint16_t>(kTicksPerWhole / cell->data2);
        s.beatsPerBar = cell->data1;
        // For 3/4, data1 is 3 and data2 is 4, so a beat is a quarter of kTicksPerWhole and the bar
        // three beats; nextTick then lies that far before the song start.
        const int32_t bar = s.ticksPerBeat * s.beatsPerBar;
        s.countInTicks = bar;
        s.nextTick = kSongStartTick - bar;
        const uint8_t channel = s.clickChannel & 0x0F;
        RouteChannelMessage(static_cast<uint8_t>(0xB0 | channel), 7, s.clickVelocity);
    } else if (s.nextTick > kSongStartTick) {
        s.countInTicks = 0;
    }
}

void LocateToStart(bool force, TransportListener* listener)
{
    const PlayerState& s = *gPlayerState;
    const int32_t start = s.loopOn && !force ? static_cast<int32_t>(s.loopStart) : kSongStartTick;
    PrepareCountIn();
    LocateSong(start, 1);
    Notify(listener);
}

void SequencerPlay(TransportListener* listener)
{
    if (IsPlaying()) StopForTransport();
    LocateToStart(false);
    SendMIDIClockStartContinue(gPlayerState->nextTick);
    ResumePlayback();
    Notify(listener);
}

void SequencerStop(TransportListener* listener)
{
    // Read before StopForTransport, which suspends playback and would make every stop look like a
    // second one.
    const bool wasStopped = !IsPlaying();
    StopForTransport();
    if (wasStopped) {
        // A second stop rewinds to the start.
        PrepareCountIn();
        LocateSong(kSongStartTick, 1);
    }
    Notify(listener);
}

void SequencerPauseContinue(TransportListener* listener)
{
    PlayerState& s = *gPlayerState;
    if (!IsPlaying()) {
        PrepareCountIn(); // may move the position into the count-in bar
        LocateSong(s.nextTick, 1);
        SendMIDIClockStartContinue(s.nextTick);
        ResumePlayback();
    } else {
        SuspendPlayback();
        DiscardEndReports(); // the song may have ended just before the pause
        SendMIDIClockStop();
        RequestAllNotesOff();
        ChaseControllers(s.nextTick, PlayedSlot());
    }
    Notify(listener);
}

void DiscardEndReports()
{
    PlayerState& s = *gPlayerState;
    s.songEnded = 0;
    s.maxBarReached = 0;
}

void SetSongModified(int32_t flag) { gSongModified.store(flag, std::memory_order_relaxed); }
int32_t IsSongModified() { return gSongModified.load(std::memory_order_relaxed); }

namespace {

void CueRange(int32_t* start, int32_t* end)
{
    const PlayerState& s = *gPlayerState;
    if (s.loopOn) {
        *start = s.loopStart;
        *end = s.loopEnd;
    } else {
        *start = kSongStartTick;
        *end = s.songEnd;
    }
}

} // namespace

int32_t CueFractionToTick(double fraction, bool snapToBar)
{
    int32_t start = 0, end = 0;
    CueRange(&start, &end);
    double value = start + fraction * (end - start);
    // A fraction that is NaN or infinite falls back to the start. The clamp comes before the cast
    // because converting an out-of-range double to int32_t is undefined. With a loop from 1000 to
    // 5000, 0.25 gives 2000.
    if (!std::isfinite(value)) value = start;
    value = std::clamp(value, -2147483648.0, 2147483647.0);
    auto tick = static_cast<int32_t>(value);
    if (snapToBar) tick = BarStartTick(tick);
    return Clamp(tick, kSongStartTick, kMaxSongTick);
}

double TickToCueFraction(int32_t tick)
{
    int32_t start = 0, end = 0;
    CueRange(&start, &end);
    // At least 1, so an empty range does not divide by zero. Tick 2000 in a loop from 1000 to 5000
    // gives 0.25.
    const double span = std::max(1, end - start);
    const double fraction = (tick - start) / span;
    if (!std::isfinite(fraction) || fraction < 0.0) return 0.0;
    return fraction > 1.0 ? 1.0 : fraction;
}
