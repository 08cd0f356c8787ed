#pragma once

#include <memory>
#include <vector>

#include "songmodel/ChordGenerator.h"
#include "songmodel/KaraokeModel.h"

class CKaraokeChordEvent;

// Thinning the named chords: within a bar, over a repeating bass, slash
// chords the song always uses, and repeats.

// One bar's chords and the grid entries that named them, pairwise.
struct BarChord {
    ChordGridEntry entry;
    std::shared_ptr<CKaraokeChordEvent> chord;
};
void RefineBarChords(const ChordGenerator& generator, std::vector<BarChord>& bar);
void RefineBarChordsOverBassPattern(const ChordGenerator& generator, std::vector<BarChord>& bar);

void DropCommonSlashBasses(const ChordGenerator& generator, KaraokeChordList& chords);
void RemoveRepeatedChords(KaraokeChordList& chords);
