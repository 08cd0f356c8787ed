#pragma once

#include <cstdint>

// Moving the playback position. Each runs with playback suspended and puts
// every track cursor on its first event at or after the tick.
void SeekTrack(int32_t tick, int slot, int track);
void LocateSong(int32_t tick, int mode);   // mode 1 also chases controllers
void CacheLoopStartState();
