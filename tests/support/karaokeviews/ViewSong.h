#pragma once
// A karaoke song for the lyrics views: 24 lines "Sing line <n> now", one a
// bar from bar 2 (song tick 3840) with a syllable a beat, and an XF chord
// at each of their bars cycling C D E F G A B.

#include "support/smf/SmfBuilder.h"

#include <cstdint>

namespace karaoke {

inline constexpr int32_t kViewSongFirstLineTick = 3840;
inline constexpr int32_t kViewSongLineTicks = 768;
inline constexpr int32_t kViewSongSyllableTicks = 192;
inline constexpr int kViewSongLines = 24;

smf::FileBuilder ViewSong();

// In the middle of line `i` (0-based): "Sing line <i+1> " sung, "now" not.
constexpr int32_t ViewSongMidLine(int i)
{
    return kViewSongFirstLineTick + kViewSongLineTicks * i + 2 * kViewSongSyllableTicks + 10;
}

} // namespace karaoke
