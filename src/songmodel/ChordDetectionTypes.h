#pragma once

#include <cstdint>

#include "songmodel/PitchClassSet.h"

// What a channel plays, as chord detection decides it from its notes. After
// the role analysis only kRoleNone to kRoleMelody remain: the mixed roles are
// split at a pitch.
enum ChannelRole : int {
    kRoleNone = 0,  // ignored, or free to receive notes
    kRoleHarmony = 1,
    kRoleBass = 2,
    kRoleMelody = 3,
    kRoleBassAndHarmony = 4,    // split at kBassSplitPitch
    kRoleHarmonyAndMelody = 5,  // split at kMelodySplitPitch
    kRoleBassAndMelody = 6,     // split at kBassSplitPitch
};

inline constexpr int kBassSplitPitch = 54;
inline constexpr int kMelodySplitPitch = 76;
inline constexpr int kDetectionChannels = 16;
inline constexpr int kDrumChannelIndex = 9;

// Onsets are snapped to this grid (a 64th-note triplet's multiple at 192 ticks
// per quarter) so that loosely played chords fall onto one tick.
inline constexpr int32_t kOnsetGrid = 48;

// A collected note: its grid start, its length from there and its pitch after
// pitch bend.
struct ChannelNote {
    int32_t start = 0;
    int32_t length = 0;
    uint8_t pitch = 0;
    uint8_t removed = 0;
};

// The pitch classes sounding at one harmony onset.
struct ChordSlice {
    int32_t tick = 0;
    int32_t length = 0;  // remaining length in ticks
    PitchClassSet set;
    uint8_t bass = 0;    // the onset's lowest pitch modulo 12
};

// When a pitch class was last struck and how long it still sounds.
struct PitchClassTimer {
    int32_t lastOnset = 3072;
    int32_t remaining = 0;
};

// True when one set holds the other: the same chord, more or less filled in.
inline bool SetsNest(PitchClassSet a, PitchClassSet b) { return a.includes(b) || b.includes(a); }
