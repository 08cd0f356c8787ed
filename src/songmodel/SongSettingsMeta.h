#pragma once
// The program's own sequencer-specific meta event (FF 7F, 34 data bytes),
// written into the first track of a saved song: where its loop lies, which
// channels are muted and how far it is transposed.
//
//   offset  bytes  field
//   0       3      identifier 00 37 71
//   3       4      tag 02 41 02 41
//   7       4      loop start tick, big-endian
//   11      4      loop end tick, big-endian
//   15      1      loop-on flag
//   16      16     mute flag of channels 1-16
//   32      2      transpose in semitones, big-endian signed

#include <cstdint>

class CRWCache;

inline constexpr uint8_t kSongSettingsIdentifier[3] = {0x00, 0x37, 0x71};
inline constexpr uint8_t kSongSettingsTag[4] = {0x02, 0x41, 0x02, 0x41};
inline constexpr int kSongSettingsLength = 34;

// What a settings meta held; each field group is present only when the event
// carried it whole.
struct SongSettingsMeta {
    bool loopPointsPresent = false;
    int32_t loopStart = 0;
    int32_t loopEnd = 0;
    bool loopFlagPresent = false;
    uint8_t loopFlag = 0;
    bool mutesPresent = false;
    uint8_t mutes[16] = {};
    bool transposePresent = false;
    int16_t transpose = 0;
};

// Whether the sequencer-specific meta at the cache (of `length` data bytes)
// is ours; the cache is left where it was.
bool IsSongSettingsMeta(CRWCache& cache, int64_t length);
// Reads the whole fields it holds into `result` and skips everything else;
// returns the bytes consumed, always `length`.
int64_t ReadSongSettingsMeta(CRWCache& cache, int64_t length, SongSettingsMeta& result);
