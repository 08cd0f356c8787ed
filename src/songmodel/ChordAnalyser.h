#pragma once

#include "songmodel/ChordGenerator.h"

// Chord detection for songs without chords of their own; one per karaoke
// model, kept for the model's life.
class ChordAnalyser {
public:
    ChordAnalyser();

    void SetResolution(int n) { generator.SetResolution(n); }
    void SetAutomaticResolution(bool on) { generator.SetAutomaticResolution(on); }
    // The recogniser reads the simple-names choice from gSimpleChordNames;
    // this is the only place that writes it.
    void SetSimpleChordNames(bool on);

    ChordGenerator generator;
};
