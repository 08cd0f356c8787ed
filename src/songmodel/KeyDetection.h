#pragma once

#include <cstdint>
#include <list>

#include "songmodel/ChordGenerator.h"
#include "songmodel/MusicKey.h"

// The keys of a song's stretches, from its changing file key signatures or
// from the chord grid, into the generator's key map.
void DetectKeys(ChordGenerator& generator);

// The key in force at the tick: the last at or before it, the first before
// the first (C major for an empty map).
MusicKey KeyAtTickInMap(const ChordGenerator& generator, int32_t tick);

// True when slot 0's key signatures change at least once and repeat fewer
// than 3 times: then the file's own keys are trusted.
bool FileKeySignaturesChange();
void UseFileKeySignatures(ChordGenerator& generator);

using GridIterator = std::list<ChordGridEntry>::const_iterator;
// The sharps (-6..6) of the major key whose scale holds most of the entries'
// notes and roots.
int KeyOfEntries(GridIterator first, GridIterator last);
// Whether the entries' chords lean to the relative minor of the key.
bool IsMinorKeyOfEntries(GridIterator first, GridIterator last, int sharps);
