#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "songmodel/MusicKey.h"
#include "songmodel/PitchClassSet.h"

inline constexpr uint8_t kNoGridRoot = 255;

// One chord point of the detection grid.
struct ChordGridEntry {
    int32_t tick = 0;
    uint8_t root = kNoGridRoot;  // the bass pitch class
    PitchClassSet set;           // the nearest harmony
    uint8_t startsBar = 0;
    int bar = 0;                 // the bar the point lies in
};

// The chord track builder's state: the settings, kept across songs, and the
// working state of one BuildChordTrack.
class ChordGenerator {
public:
    // The user's choice: 1 chord per bar, 2 per half bar, 4 per beat, 8 per half beat.
    void SetResolution(int n)
    {
        userResolution = n;
        workingResolution = n;
    }
    void SetAutomaticResolution(bool on) { automaticResolution = on ? 1 : 0; }

    // Empties the working state; the settings stay.
    void Clear()
    {
        grid.clear();
        keyMap.clear();
        bassPattern.clear();
        barBitmap.clear();
        statistics.fill(0);
    }

    std::list<ChordGridEntry> grid;  // in tick order
    uint8_t repeatingBass = 0;       // the bass repeats a short per-bar pattern
    PitchClassSet bassPattern;       // the pattern's intervals
    int barStartShare = 0;           // percent of bars whose first slice starts on the bar
    std::vector<bool> barBitmap;     // bar n at index n - 1: a slice starts on its first tick
    // Index 0: chords named in root position; N: slash chords whose bass lies
    // N semitones above the chord root.
    std::array<int, 12> statistics{};
    int automaticResolution = 1;
    int userResolution = 4;
    int workingResolution = 4;  // lowered when the generator chooses its own resolution
    std::map<int32_t, MusicKey> keyMap;
};
