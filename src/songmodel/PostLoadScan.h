#pragma once
// The scan of a freshly loaded song (slot 0): which channels it uses, where
// its first note lies, each channel's first program, volume, pan, reverb and
// chorus, and, as "After Loading a File" asks, the missing set-up values
// inserted into the song and the controllers reset.

#include <cstdint>

// Per channel, cleared by each scan.
extern uint8_t gChannelUsed[16];              // a channel message 0x80-0xEF was seen
extern int32_t gChannelSetupEndTick[16];      // latest program change or controller 7, 10, 91, 93; 0 when none
extern uint8_t gVolumeConvertedToExpression[16];
extern int16_t gChannelMaxVolume[16];

// Flag values of gAfterLoadingOptions (ChannelMixerTables.h).
inline constexpr int32_t kAfterLoadingResetControllers = 1;
inline constexpr int32_t kAfterLoadingInsertMissing = 2;

// The defaults a channel gets when the song sets none, in insertion order.
inline constexpr uint8_t kDefaultProgram = 0;
inline constexpr uint8_t kDefaultVolume = 100;
inline constexpr uint8_t kDefaultChorus = 0;
inline constexpr uint8_t kDefaultPan = 64;
inline constexpr uint8_t kDefaultReverb = 40;
inline constexpr uint8_t kDefaultExpression = 127;

void AnalyseLoadedSong();
// Plays everything before the first note without timing and moves there.
void SkipToFirstNote();
// The song channel table into the player's sent, shown and pending tables.
void ApplySongChannelTable();
void RestoreChannelMixerState();
