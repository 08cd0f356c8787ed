/*
 * Advances the tempo and signature cursors to the player's next tick and applies what they pass.
 * Each walk resumes at the cell where its list's cursor was left, so repeated calls do not rescan
 * the list. Tempo events end in a new playback rate, signature events in new beat counters.
 */
#include "engine/PlaybackCompanions.h"

#include "engine/PlayerState.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventChain.h"

namespace {

// Conductor lists hold single cells: the next one is the next cell.
bool IsListEvent(const EventCell* cell) { return IsEventStart(cell); }

} // namespace

int32_t EffectiveTempo(int32_t tempo, int32_t percent)
{
    // The percent is a change, not a scale: tempo 120 with -25 gives 90. The product is 64-bit so
    // it cannot overflow before the clamp.
    const int64_t effective = tempo + static_cast<int64_t>(tempo) * percent / 100;
    return static_cast<int32_t>(Clamp<int64_t>(effective, kMinEffectiveTempo, kMaxEffectiveTempo));
}

int32_t ApplyTempoChangePercent(int32_t tempo)
{
    const int32_t effective = EffectiveTempo(tempo, gPlayerState->tempoChangePercent);
    gPlayerState->rate = RateForTempo(effective);
    return effective;
}

void WalkTempoList()
{
    PlayerState& s = *gPlayerState;
    if (!s.tempoList) return;
    ConductorList& list = s.tempoList->tempo;
    const int32_t tick = s.nextTick;
    EventCell* cell = list.cursor;
    // When several changes are due, the last one sets the tempo.
    while (cell && IsListEvent(cell) && cell->tick <= tick) {
        const int32_t tempo = UnpackTempo(cell);
        s.currentTempo = tempo;
        ApplyTempoChangePercent(tempo);
        cell = NextCell(cell);
    }
    list.cursor = cell;
}

void WalkSignatureList()
{
    PlayerState& s = *gPlayerState;
    ConductorList* list = s.signatureList;
    if (!list) return;
    const int32_t tick = s.nextTick;
    EventCell* cell = list->cursor;
    while (cell && IsListEvent(cell) && cell->tick <= tick) {
        // A change already passed (after a locate) has been applied by it.
        if (cell->tick == tick && cell->data2 != 0) {
            // data2 divides the whole note, so 4 makes a beat a quarter of kTicksPerWhole; the
            // check above rules out division by zero.
            s.ticksPerBeat = static_cast<uint16_t>(kTicksPerWhole / cell->data2);
            s.beatsPerBar = cell->data1;
            s.beatInBar = 0;
            s.tickInBeat = 0;
        }
        cell = NextCell(cell);
    }
    list->cursor = cell;
}
