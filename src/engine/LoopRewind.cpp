/*
 * Takes playback back to the loop start once nextTick has reached the loop end, restoring beat,
 * tempo, song and track cursors from the values kept for that point.
 */
#include "engine/PlaybackCompanions.h"

#include "engine/PlayerState.h"
#include "engine/Sequencer.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/SongStore.h"

namespace {
constexpr int32_t kShortestLoop = 192; // a loop under one quarter note is not repeated
}

void RewindLoop()
{
    PlayerState& s = *gPlayerState;
    const int32_t start = s.loopStart;
    const int32_t end = s.loopEnd;
    // With a start of 1000, an end of 1191 is too short to repeat and 1192 is just long enough.
    if (s.nextTick < end || end < start || end < start + kShortestLoop) return;
    s.nextTick = start;
    s.targetTick = start;
    // The accumulator holds the tick above 12 lower bits, so tick 192 becomes 786432; it has to
    // move together with nextTick.
    s.positionAccumulator = static_cast<uint64_t>(start) << 12;
    if (ConductorList* signatures = s.signatureList) {
        s.ticksPerBeat = static_cast<uint16_t>(signatures->loopTicksPerBeat);
        s.tickInBeat = static_cast<uint16_t>(signatures->loopTickInBeat);
        s.beatsPerBar = static_cast<uint16_t>(signatures->loopBeatsPerBar);
        s.beatInBar = static_cast<uint16_t>(signatures->loopBeat);
        signatures->cursor = signatures->loopCursor;
    }
    if (s.tempoMapOn && s.tempoList) {
        ConductorList& tempo = s.tempoList->tempo;
        tempo.cursor = tempo.loopCursor;
        s.currentTempo = tempo.loopTempo;
        ApplyTempoChangePercent(tempo.loopTempo);
    }
    s.playingSong = s.loopStartSong;
    // The jump skips note-offs that lie past the loop end, so pedals and each track's notes are
    // released here.
    ReleaseSustainPedals();
    TrackHeader* tracks = s.playingSong && s.playingSong->slot ? s.playingSong->slot->tracks : nullptr;
    for (int t = 0; t < kSongTracks; ++t) {
        SendTrackNotesOff(t);
        if (tracks && tracks[t].inUse) tracks[t].cursor = s.loopTrackCursor[t];
        s.trackTick[t] = s.loopTrackTick[t];
    }
    QueueTextEventTick(s.nextTick);
}
