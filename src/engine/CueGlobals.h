#pragma once
// The player screen's cue state, read by the song store and the sequencer's
// locate: the position the cue slider asks for and whether a locate to it is
// pending.

#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> gCuePosition;
extern std::atomic<bool> gCueSliderTouched;
extern std::atomic<bool> gLocatePending;
extern std::atomic<bool> gForcePositionPush;

// The position the screens show: where the song stands while stopped, else
// where the cue last put it (the update tick copies the song's place there,
// a held slider its own).
int32_t ShownPositionTick();
