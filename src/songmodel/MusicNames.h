#pragma once

#include "songmodel/MusicKey.h"
#include "songmodel/PitchClassSet.h"

#include <cstdint>
#include <string>
#include <string_view>

// The chord options as the naming code reads them. The karaoke model copies
// the settings in here whenever it applies the lyric settings.
extern uint8_t gChordUseGermanH;          // B natural is written "H"
extern uint8_t gChordUseDoReMi;           // chord texts use Do-Re-Mi syllables
extern uint8_t gChordAutoDetectOn;        // display texts are respelled even untransposed
extern uint8_t gChordPreferFlats;         // the tritone key is spelled with flats
extern uint8_t gChordSimplifyEnharmonics; // "Fb", "B#", "E#", "Cb" become white keys

// Note names spelled in a key. The key's tonic moved by `semitones` chooses
// the spelling; only the tonic's pitch class counts, so seven flats spell
// like B major.
std::string SpellNote(MusicKey key, int pitchClass, int semitones);
std::string SimplifyNoteName(std::string_view name);
std::string PitchClassName(int pitchClass, bool flats);
int NoteNamePitchClass(std::string_view name);
int NoteNameInterval(std::string_view from, std::string_view to);
const char* NoteLetters(bool withH);
int TonicOfKey(int sharps);
int FifthsOfPitchClass(int pitchClass, bool preferFlats);

// "C", "F#m", "Bbm" ... for -7..7 sharps (negative = flats).
const char* KeySignatureName(int sharps, int minor);

// Percussion names of the General MIDI drum map; "Undefined" outside 35-81.
const char* DrumNoteName(int note);
// The GS drum-kit programs 0, 8, 16, 24, 25, 32, 40, 48, 56, 127 as kit 0-9.
int DrumKitIndexOfProgram(int program);
int DrumKitProgramOfIndex(int index);

// True for an empty text or one of white space only.
bool IsBlankString(std::string_view text);
