#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <vector>

#include "songmodel/ChordDetectionTypes.h"
#include "songmodel/ChordGenerator.h"

// Chord detection for songs without chords of their own; one per karaoke
// model, kept for the model's life. Everything but the generator's settings
// is working state of one detection run (see DetectChords).
class ChordAnalyser {
public:
    ChordAnalyser();

    void SetResolution(int n) { generator.SetResolution(n); }
    void SetAutomaticResolution(bool on) { generator.SetAutomaticResolution(on); }
    // The recogniser reads the simple-names choice from gSimpleChordNames;
    // this is the only place that writes it.
    void SetSimpleChordNames(bool on);

    // Empties every per-channel collection and the slices; the generator's
    // settings stay.
    void Clear();

    // The registered-parameter state of one channel: the pitch-bend range is
    // set through parameter 0/0.
    struct RegisteredParameter {
        uint8_t high = 255;  // 255 = not set
        uint8_t low = 255;
        uint8_t pending = 255;
        int bendRange = 2;   // semitones
    };

    std::array<float, 11> octaveShare{};  // of the channel being analysed
    std::multimap<int32_t, ChordSlice> slices;
    std::array<std::multimap<int32_t, ChannelNote>, kDetectionChannels> notes;
    std::array<PitchClassTimer, 12> timers{};
    std::array<uint8_t, 12> struck{};
    std::array<std::bitset<128>, kDetectionChannels> pitchSets;
    std::array<std::vector<uint8_t>, kDetectionChannels> pitchLists;
    std::array<std::vector<int>, kDetectionChannels> onsetBars;
    std::array<int, kDetectionChannels> roles{};
    std::array<std::vector<int>, kDetectionChannels> bendBars;
    std::array<int, kDetectionChannels> programs{};  // -1 none seen, -2 several
    std::array<int32_t, kDetectionChannels> pedalDownTick{};  // 0 = pedal up
    std::array<int8_t, kDetectionChannels> bendSemitones{};
    std::array<RegisteredParameter, kDetectionChannels> parameters{};

    ChordGenerator generator;
};
