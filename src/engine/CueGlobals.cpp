/*
 * Defines the cue state as separate atomics, each readable without a lock, though together they
 * form no consistent snapshot.
 */
#include "engine/CueGlobals.h"

#include "engine/PlayerState.h"

std::atomic<int32_t> gCuePosition{3072};
std::atomic<bool> gCueSliderTouched{false};
std::atomic<bool> gLocatePending{false};
std::atomic<bool> gForcePositionPush{false};

int32_t ShownPositionTick()
{
    const PlayerState& state = *GetPlayerState();
    return state.stopped.load() ? state.nextTick.load() : gCuePosition.load();
}
