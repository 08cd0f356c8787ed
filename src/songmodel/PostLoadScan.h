#pragma once
// The scan of a freshly loaded song (slot 0): which channels it uses, where
// its first note lies, each channel's first program, volume, pan, reverb and
// chorus, and, as "After Loading a File" asks, the missing set-up values
// inserted into the song and the controllers reset.

#include <array>
#include <climits>
#include <cstdint>

#include "songmodel/EventCell.h"
#include "songmodel/SongStore.h"

// Per channel, cleared by each scan.
extern uint8_t gChannelUsed[16];              // a channel message 0x80-0xEF was seen
extern int32_t gChannelSetupEndTick[16];      // latest program change or controller 7, 10, 91, 93; 0 when none
extern uint8_t gVolumeConvertedToExpression[16];
extern int16_t gChannelMaxVolume[16];
extern uint8_t gChannelVolumeSetByUser[16];   // the mixer's volume fader moved since the load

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

// Where a song's set-up values stand, in the order missing ones are inserted.
enum SetupValueIndex : int { kSetupProgram, kSetupVolume, kSetupChorus, kSetupPan, kSetupReverb, kSetupValueCount };
// The set-up value a channel message is (a program change or controller 7,
// 93, 10 or 91), or -1.
inline int SetupValueIndexOf(uint8_t status, uint8_t data1)
{
    switch (status & 0xF0) {
    case 0xC0: return kSetupProgram;
    case 0xB0:
        switch (data1) {
        case 7: return kSetupVolume;
        case 93: return kSetupChorus;
        case 10: return kSetupPan;
        case 91: return kSetupReverb;
        default: return -1;
        }
    default: return -1;
    }
}

// What the scan learns from a song's channel messages, handed them in
// track order (tracks 0-62, each track's events in order): the channels
// used, the first note, each channel's last set-up tick, its first value of
// each set-up kind and where its first expression controller stands. The
// reader gathers it while it stores the events, so the scan of a loaded
// song need not walk the song again.
struct SongChannelScan {
    // A controller 11 before this tick counts as the song's own set-up.
    static constexpr int32_t kEarlyExpressionLimit = 6144;

    void Add(const EventCell& cell, int channel)
    {
        used |= static_cast<uint16_t>(1u << channel);
        const uint8_t kind = cell.status & 0xF0;
        if (kind == 0x90) {
            if (cell.tick < firstNote) firstNote = cell.tick;
            return;
        }
        if (kind == 0xB0 && cell.data1 == 11 && cell.tick < firstExpression[channel]) firstExpression[channel] = cell.tick;
        const int setup = SetupValueIndexOf(cell.status, cell.data1);
        if (setup < 0) return;
        if (cell.tick > setupEnd[channel]) setupEnd[channel] = cell.tick;
        const uint8_t bit = static_cast<uint8_t>(1u << setup);
        if (found[channel] & bit) return;
        found[channel] |= bit;
        values[setup][channel] = kind == 0xC0 ? cell.data1 : cell.data2;
    }

    uint16_t used = 0;                   // bit per channel
    int32_t firstNote = kNoFirstNote;    // of any note-on (0x9n, any velocity)
    int32_t setupEnd[16] = {};
    uint8_t found[16] = {};              // bit per SetupValueIndex
    uint8_t values[kSetupValueCount][16] = {};
    static constexpr int32_t kNoExpression = INT32_MAX;
    // The tick of each channel's first controller 11.
    std::array<int32_t, 16> firstExpression = [] {
        std::array<int32_t, 16> none{};
        none.fill(kNoExpression);
        return none;
    }();

    // Whether the channel sets its own expression where an inserted one would
    // go: before the early limit, or at or before the tick `insertionTick` of
    // the insertion. A channel whose first event lies late carries its own
    // there, and a save of the song must not gain one at each load.
    bool HasOwnExpression(int channel, int32_t insertionTick) const
    {
        const int32_t first = firstExpression[channel];
        return first < kEarlyExpressionLimit || first <= insertionTick;
    }
};

// Walks slot 0 for what it holds; the load hands over what it gathered.
void AnalyseLoadedSong();
void AnalyseLoadedSong(const SongChannelScan& scanned);
// Plays everything before the first note without timing and moves there.
void SkipToFirstNote();
// The song channel table into the player's sent, shown and pending tables.
void ApplySongChannelTable();
// The click sounds on its channel of the song's output, and a channel the
// song leaves unused is held at volume 0 with the others, the click with it.
// So while clicks are on and sound there, that channel gets the volume of a
// channel without one, unless the user gave it one in the mixer (0 too).
// Every load runs it after the scan, and every change of the click settings
// while a song is loaded runs it again.
void GiveAnUnusedClickChannelAVolume();
void RestoreChannelMixerState();
