#pragma once

#include "songmodel/MusicKey.h"

#include <cstdint>
#include <string>
#include <string_view>

// Telling chord names from lyrics. Pure functions of the text.

// The grammar of one chord name ("Am7", "F#m", "C/E", "Gsus4").
bool IsChordSymbol(std::string_view text);
// A chord name as written in a lyric: "%..." or a name in "[ ]" or "( )".
bool IsChordText(std::string_view text);
// True when the text reads as lyrics rather than a chord name.
bool LooksLikeChordText(std::string_view text);

// A chord text transposed by `semitones` and respelled by the chord options,
// the root spelled in the key, a bass after "/" spelled like the root.
std::string TransposeChordText(std::string_view text, MusicKey key, int semitones);
bool ChordPrefersSharps(std::string_view text);
void ApplyDoReMiNames(std::string& text);

// XF chord bytes: root and type, and for the meta form also bass note and
// bass type. A root byte names accidental (high nibble) and letter (low nibble).
inline constexpr int kXFChordTypeCount = 34;
// A natural or sharp B is written "H" when germanH is set; without the flag
// the option gChordUseGermanH decides.
std::string XFNoteName(uint8_t note, bool germanH);
std::string XFNoteName(uint8_t note);
std::string XFChordText(uint8_t root, uint8_t type, bool germanH);
std::string XFChordText(uint8_t root, uint8_t type, uint8_t bass, uint8_t bassType, bool germanH);
