#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "songmodel/EventCell.h"

// Karaoke SysEx: F0 00 20 24 00, a type byte, then text bytes up to F7.
enum : uint8_t {
    kKaraokeSysExChord = 1,   // a chord name
    kKaraokeSysExLine4 = 4,   // types 4-7: a lyric line, words separated by spaces
    kKaraokeSysExLine7 = 7,
    kKaraokeSysExTiming = 8,  // the timing mark of the next waiting line
    kKaraokeSysExMark9 = 9,   // recognised as a mark, otherwise unused
};

// Header F0 00 20 24 00 and a type among `types` (any type for an empty list);
// the type goes to *type when given.
bool IsKaraokeSysExOfTypes(EventCell* cell, std::initializer_list<uint8_t> types, uint8_t* type = nullptr);
bool IsKaraokeChordSysEx(EventCell* cell);
bool IsKaraokeTextSysEx(EventCell* cell);
bool IsKaraokeSysExMarker(EventCell* cell);
// The text of a chord (type 1) or lyric line (types 4-7): at most maxBytes
// bytes after the type byte, up to the closing F7. False for other types.
bool ReadKaraokeSysExText(EventCell* cell, std::string& text, size_t maxBytes);

// XF chord SysEx: F0 43 7E 02 followed by root and type.
bool IsXFChordSysEx(EventCell* cell);
// XF chord meta, as the store keeps it: a 0xF5 cell whose bytes begin
// F5 7F 07 43 7B 01 (the file's FF becomes the cell status F5).
bool IsXFChordMeta(EventCell* cell);
