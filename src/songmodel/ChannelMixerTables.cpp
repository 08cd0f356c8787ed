/*
 * Puts the player's per-channel mixer tables and the song's own channel table back to their
 * starting values. The two resets are separate: one covers controller and program values, the
 * other solo and mute, and neither calls the other.
 */
#include "songmodel/ChannelMixerTables.h"

#include "engine/PlayerState.h"

int16_t gSongChannelTable[kSongChannelRows][16] = {};
int32_t gAfterLoadingOptions = 3;

void ResetChannelMixerTables()
{
    PlayerState& s = *GetPlayerState();
    for (int c = 0; c < kMidiChannels; ++c) {
        for (auto* table : {&s.sentVolume, &s.shownVolume, &s.sentReverb, &s.shownReverb, &s.sentChorus, &s.shownChorus,
                            &s.sentProgram, &s.shownProgram})
            (*table)[c] = 0;
        s.sentPan[c] = 64;
        s.shownPan[c] = 64;
        // Zero is a valid controller or program value, so -1 marks an empty pending slot.
        for (auto* table : {&s.pendingVolume, &s.pendingPan, &s.pendingReverb, &s.pendingChorus, &s.pendingProgram})
            (*table)[c] = -1;
        gSongChannelTable[kSongChannelVolume][c] = 0;
        gSongChannelTable[kSongChannelPan][c] = 64;
        gSongChannelTable[kSongChannelReverb][c] = 0;
        gSongChannelTable[kSongChannelChorus][c] = 0;
        gSongChannelTable[kSongChannelProgram][c] = 0;
    }
    // Stored last with release order, so a thread that acquires this 0 also sees the tables
    // written above.
    s.mixerPending.store(0, std::memory_order_release);
}

void ClearChannelMixerState()
{
    PlayerState& s = *GetPlayerState();
    for (int c = 0; c < kMidiChannels; ++c) {
        s.soloChannels[c] = 0;
        s.mutedChannels[c] = 0;
        gSongChannelTable[kSongChannelSavedSolo][c] = 0;
    }
    s.anySolo = 0;
}
