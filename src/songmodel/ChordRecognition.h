#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "songmodel/MusicKey.h"
#include "songmodel/PitchClassSet.h"

// Naming a set of sounding pitch classes as a chord in a key. Main thread
// only: the two chord-set globals carry one call's notes into the next.

inline constexpr uint8_t kUnknownChordRoot = 255;

// 1: the families name only plain triads, dominant sevenths, sus and
// diminished forms. Written only through ChordAnalyser::SetSimpleChordNames.
extern uint8_t gSimpleChordNames;
extern PitchClassSet gCurrentChordSet;
extern PitchClassSet gPreviousChordSet;

void InitChordSets();

// The suffix to write after the root's name; a slash form "X//N" (the chord X
// on PitchClass(root - N) with root as its bass); a guessed full name led by
// "^"; "!" for a single pitch class; "?" when nothing fits. root is 0-11 or
// kUnknownChordRoot.
std::string RecognizeChord(uint8_t root, PitchClassSet set, MusicKey key);

// Chord type codes 0-10 of the key-degree tables.
std::string ChordTypeSuffix(int type);

// Family tests over the set with the root added; each gives its suffix or
// the empty text for no match.
std::string DiminishedSuffix(PitchClassSet set, int root);
std::string InversionSuffix(PitchClassSet set, int root, MusicKey key);
std::string DominantSuffix(PitchClassSet set, int root);
std::string MinorSuffix(PitchClassSet set, int root);
// A YES with the empty text means a plain major chord and ends the search.
bool MajorSuffix(std::string& text, PitchClassSet set, int root);
std::string HalfDiminishedSuffix(PitchClassSet set, int root);
std::string MinorMajorSuffix(PitchClassSet set, int root);
std::string AlteredSuffix(PitchClassSet set, int root);
std::string LydianDominantSuffix(PitchClassSet set, int root);
std::string KeyDegreeChordSuffix(PitchClassSet set, int root, MusicKey key);

// Full chord names guessed for an unknown root, or the empty text.
std::string GuessTriadChord(PitchClassSet set, MusicKey key);
std::string GuessSeventhChord(PitchClassSet set, MusicKey key);

PitchClassSet TransposePitchClassSet(PitchClassSet set, int n);
bool HasInterval(PitchClassSet set, int root, int n);
bool ContainsPitchClass(const std::vector<uint8_t>& sortedSet, int n, int root);
bool HasMajorTriad(PitchClassSet set, int root);
bool HasMinorTriad(PitchClassSet set, int root);
// Members x on which a triad of the set stands: mode 0 major, 1 minor, 2 either.
int CountTriadRoots(PitchClassSet set, int mode);

// True when at least n members lie in the scale on the root.
bool OctatonicScaleContainsSet(PitchClassSet set, int root, int n);
bool MelodicMinorScaleContainsSet(PitchClassSet set, int root, int n);
bool MajorScaleContainsSet(PitchClassSet set, int root, int n);
