#pragma once
// When a tick is due: the wake (ms after play, 2 ms wakes) whose pass first
// reaches it, from the pass arithmetic alone: the position advances by the
// rate (ticks x 4096 per 2 ms pass) after each pass, and a tempo change takes
// effect at its own tick.

#include "songmodel/TimeBase.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace enginetest {

inline uint32_t RateOf(int32_t bpmTimes100) { return static_cast<uint32_t>(0.262144 * bpmTimes100); }

// tempos: (tick, BPM x 100), the first at the song start.
inline int64_t WakeMsOfTick(int32_t tick, const std::vector<std::pair<int32_t, int32_t>>& tempos = {{kSongStartTick, 12000}})
{
    uint64_t position = static_cast<uint64_t>(kSongStartTick) << 12;
    int32_t next = kSongStartTick;
    uint32_t rate = RateOf(tempos.front().second);
    for (int64_t pass = 0; pass < 10'000'000; ++pass) {
        for (; next <= static_cast<int32_t>(position >> 12); ++next) {
            for (const auto& [at, tempo] : tempos)
                if (at == next) rate = RateOf(tempo);
            if (next == tick) return (pass + 1) * 2;
        }
        position += rate;
    }
    return -1;
}

} // namespace enginetest
