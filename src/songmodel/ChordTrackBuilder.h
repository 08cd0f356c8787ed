#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "songmodel/ChordAnalyser.h"
#include "songmodel/ChordGenerator.h"
#include "songmodel/KaraokeModel.h"

// Turning the analyser's bass line and harmony slices into chord events:
// a grid of chord points at the chosen resolution, thinned, keyed and named.

// Appends the chords to `chords` (the karaoke model's chord list).
void BuildChordTrack(ChordGenerator& generator, const ChordAnalyser& analyser, KaraokeChordList& chords);

// The bass note (by start) and the slice that give the chord point at the tick.
std::multimap<int32_t, ChannelNote>::const_iterator NearestBassNote(const std::multimap<int32_t, ChannelNote>& bass,
                                                                    int32_t tick);
std::multimap<int32_t, ChordSlice>::const_iterator NearestChordSlice(const ChordGenerator& generator,
                                                                     const std::multimap<int32_t, ChordSlice>& slices,
                                                                     int32_t tick);

void CollapseSimpleBars(ChordGenerator& generator);
void MergeNestedEntriesInBar(ChordGenerator& generator);
