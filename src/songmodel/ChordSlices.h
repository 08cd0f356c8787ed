#pragma once

#include <cstdint>

#include "songmodel/ChordAnalyser.h"

// Cutting the harmony channel into the pitch-class sets sounding at its onsets.

// Replaces the analyser's slices with those of the channel (none for -1).
void BuildChordSlices(ChordAnalyser& analyser, int channel);

// Strikes the pitch class at `start` for a note of `length`; its remaining time.
int32_t SoundPitchClass(ChordAnalyser& analyser, int pitchClass, int32_t start, int32_t length);
// Pitch classes not struck at `tick` lose the time since their last onset.
void DecayPitchClasses(ChordAnalyser& analyser, int32_t tick);
