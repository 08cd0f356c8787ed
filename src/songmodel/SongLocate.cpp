/*
 * Moves the playback position by pointing cursors at the right events. Track cursors go to the
 * first event at or after the tick, which is still to be played, while tempo and signature cursors
 * go to the last one at or before it, whose value is in force there. LocateSong moves the whole
 * song and suspends playback around its work; SeekTrack and CacheLoopStartState do not, so their
 * caller must. The loop start has its own cursors and values, kept beside the current ones.
 */
#include "songmodel/SongLocate.h"

#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "engine/Transport.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventCell.h"
#include "songmodel/EventSeek.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

namespace {

PlayerState& State() { return *GetPlayerState(); }

// Where a tick lies in the bars of the signature cell in effect. Ticks before
// the cell's own tick (the lead-in) count back on the same grid, so the beat
// and tick in beat are never negative and the click's next beat start is
// where the bar really begins.
struct BeatPosition {
    int32_t ticksPerBeat;
    int32_t beatsPerBar;
    int32_t beatInBar;
    int32_t tickInBeat;
};

// With 480 ticks per beat, 4 beats per bar and a cell at tick 1920, tick 2500 lies 580 ticks into
// its bar, which gives beat 1 and tick 100, both counted from 0.
BeatPosition BeatPositionAt(const EventCell* signature, int32_t tick)
{
    BeatPosition p{};
    p.ticksPerBeat = BeatLengthOfCell(signature);
    p.beatsPerBar = NumeratorOfCell(signature);
    const int32_t from = IsEventStart(signature) ? signature->tick : kSongStartTick;
    const int64_t intoBar = FloorMod(tick - from, int64_t{p.ticksPerBeat} * p.beatsPerBar);
    p.beatInBar = static_cast<int32_t>(intoBar / p.ticksPerBeat);
    p.tickInBeat = static_cast<int32_t>(intoBar % p.ticksPerBeat);
    return p;
}

}  // namespace

void SeekTrack(int32_t tick, int slot, int track)
{
    TrackHeader& header = gSongStore->slots[slot].tracks[track];
    if (!header.inUse) return;
    PlayerState& state = State();
    header.cursor = FindEventAtOrAfter(header.first, tick);
    // The loop's cursor and tick move with the track's own, so they hold this tick, not the loop
    // start, until CacheLoopStartState runs again.
    state.loopTrackCursor[track] = header.cursor;
    state.trackTick[track] = tick;
    state.loopTrackTick[track] = tick;
}

void LocateSong(int32_t tick, int mode)
{
    PlayerState& state = State();
    // The result is kept so that a song that was not running is not started at the end.
    const int wasRunning = SuspendPlayback();
    if (wasRunning) RequestAllNotesOff();
    // The song no longer stands where it ran out.
    DiscardEndReports();
    tick = Clamp(tick, 0, kMaxSongTick);

    SongSlot& slot = gSongStore->slots[0];
    for (int i = 0; i < kTracksPerSlot; ++i) {
        TrackHeader& track = slot.tracks[i];
        if (track.inUse) track.cursor = FindEventAtOrAfter(track.first, tick);
        // Tracks not in use get the tick too; only their cursor is left alone.
        state.trackTick[i] = tick;
    }

    if (state.tempoMapOn) {
        ConductorList& tempoList = state.tempoList->tempo;
        tempoList.cursor = FindLastEventAtOrBefore(tempoList.first, tick);
        // Where no tempo event lies at or before the tick, gSongTempo holds.
        const int32_t tempo = IsEventStart(tempoList.cursor) ? UnpackTempo(tempoList.cursor) : gSongTempo;
        state.currentTempo = tempo;
        ApplyTempoChangePercent(tempo);
    }

    ConductorList& signatures = *state.signatureList;
    signatures.cursor = FindLastEventAtOrBefore(signatures.first, tick);
    const BeatPosition beat = BeatPositionAt(signatures.cursor, tick);
    state.ticksPerBeat = static_cast<uint16_t>(beat.ticksPerBeat);
    state.beatsPerBar = static_cast<uint16_t>(beat.beatsPerBar);
    state.beatInBar = static_cast<uint16_t>(beat.beatInBar);
    state.tickInBeat = static_cast<uint16_t>(beat.tickInBeat);

    gCurrentSong->slot = &slot;
    state.playingSong = gCurrentSong;
    state.nextTick = tick;
    state.targetTick = tick;
    // The tick stands above 12 low bits that start at 0: tick 960 becomes 3932160. Widening before
    // the shift keeps the high bits of late ticks.
    state.positionAccumulator = static_cast<uint64_t>(tick) << 12;

    if (mode == 1) ChaseControllers(tick, &slot);
    if (state.loopOn) CacheLoopStartState();
    if (wasRunning) ResumePlayback();
}

void CacheLoopStartState()
{
    PlayerState& state = State();
    const int32_t loopStart = state.loopStart;
    SongSlot& slot = gSongStore->slots[0];
    for (int i = 0; i < kTracksPerSlot; ++i) {
        state.loopTrackTick[i] = loopStart;
        if (slot.tracks[i].inUse) state.loopTrackCursor[i] = FindEventAtOrAfter(slot.tracks[i].first, loopStart);
    }
    if (state.tempoMapOn) {
        ConductorList& tempoList = state.tempoList->tempo;
        // Stored apart from cursor, so the tempo at the playing position stays as it is.
        tempoList.loopCursor = FindLastEventAtOrBefore(tempoList.first, loopStart);
        tempoList.loopTempo = IsEventStart(tempoList.loopCursor) ? UnpackTempo(tempoList.loopCursor) : gSongTempo;
    }
    ConductorList& signatures = *state.signatureList;
    signatures.loopCursor = FindLastEventAtOrBefore(signatures.first, loopStart);
    const BeatPosition beat = BeatPositionAt(signatures.loopCursor, loopStart);
    signatures.loopTicksPerBeat = static_cast<int16_t>(beat.ticksPerBeat);
    signatures.loopBeatsPerBar = static_cast<int16_t>(beat.beatsPerBar);
    signatures.loopBeat = static_cast<int16_t>(beat.beatInBar);
    signatures.loopTickInBeat = static_cast<int16_t>(beat.tickInBeat);
    state.loopStartSong = gCurrentSong;
}
