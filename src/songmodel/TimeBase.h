#pragma once

#include <cstdint>

// The time base every part of the program shares: 192 ticks per quarter note
// whatever the file's division, and a four-bar 4/4 lead-in before the file's
// time zero so that a count-in and pre-roll have room in front of the song.
inline constexpr int32_t kTicksPerQuarter = 192;
inline constexpr int32_t kTicksPerWhole = 4 * kTicksPerQuarter;  // 768: a beat is 768 / denominator
inline constexpr int32_t kSongStartTick = 3072;
inline constexpr int32_t kMaxSongTick = 0xFFF000;                // no event lies later
inline constexpr int32_t kDefaultTempo = 12000;                  // BPM x 100
inline constexpr int32_t kMinTempo = 100;
inline constexpr int32_t kMaxTempo = 99999;

inline constexpr int kSongSlotCount = 4;
inline constexpr int kTracksPerSlot = 64;
inline constexpr int kSyncTrack = 63;   // the generated karaoke sync track, never saved
inline constexpr int kNameCapacity = 101;  // 100 characters and a terminating 0

// Bar and beat arithmetic rounds towards minus infinity, so that ticks of the
// lead-in (before a signature's own tick) fall on the same grid as the song.
constexpr int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
constexpr int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }
