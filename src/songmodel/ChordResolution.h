#pragma once

#include "songmodel/ChordAnalyser.h"
#include "songmodel/ChordGenerator.h"

// How many chords per bar the song calls for, from its bass line, its
// harmony changes and its tempo.

// Lowers the working resolution from the user's when the song calls for
// fewer chords, and sets the repeating-bass pattern and the bar bitmap.
void ChooseChordResolution(ChordGenerator& generator, const ChordAnalyser& analyser);

// BPM of the song, weighted by duration over its first 90 %; the song tempo
// without a tempo map.
int AverageSongTempo();
// The time-signature numerator weighted by duration; 4 for an empty song.
int AverageBeatsPerBar();
