#include "engine/CueGlobals.h"

std::atomic<int32_t> gCuePosition{3072};
std::atomic<bool> gCueSliderTouched{false};
std::atomic<bool> gLocatePending{false};
std::atomic<bool> gForcePositionPush{false};
