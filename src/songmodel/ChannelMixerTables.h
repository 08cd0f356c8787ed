#pragma once
// The song's own per-channel mixer values (what the file sets up) and the
// resets of the player's mixer tables that every song reset runs.

#include <cstdint>

// Rows of 16 channels: initial volume (controller 7), pan (10), reverb (91),
// chorus (93), program, then the saved solo state, which only a reset clears.
enum SongChannelRow { kSongChannelVolume, kSongChannelPan, kSongChannelReverb, kSongChannelChorus, kSongChannelProgram, kSongChannelSavedSolo, kSongChannelRows };
extern int16_t gSongChannelTable[kSongChannelRows][16];

// "After Loading a File": flag 1 resets MIDI controllers, flag 2 inserts the
// missing controllers; 3 (both) by default.
extern int32_t gAfterLoadingOptions;

// Sent and shown tables 0 (pan 64), pending tables -1, nothing pending; the
// song channel table likewise.
void ResetChannelMixerTables();
// Solo, mute and the saved solo state cleared.
void ClearChannelMixerState();
