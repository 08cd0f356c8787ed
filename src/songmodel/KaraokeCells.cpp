/*
 * Recognises chord and lyric cells by their leading bytes and reads out their text. The karaoke
 * tests all go through one function that checks the header and then the type byte against a list,
 * so the wrappers differ only in that list. The XF tests copy payload bytes out of the chain and
 * compare them with a fixed header.
 */
#include "songmodel/KaraokeCells.h"

#include <algorithm>
#include <vector>

#include "songmodel/EventChain.h"
#include "songmodel/KaraokeMarkers.h"

namespace {

// Header and type byte come before the text.
constexpr size_t kKaraokeTextOffset = 6;
constexpr uint8_t kXFChordSysExHeader[] = {0xF0, 0x43, 0x7E, 0x02};
// The reader puts status, data1 and data2 in front, so the third byte is the payload's length and
// a match needs a stated length of 7.
constexpr uint8_t kXFChordMetaHeader[] = {0xF5, 0x7F, 0x07, 0x43, 0x7B, 0x01};

template <size_t N>
bool StartsWith(const std::vector<uint8_t>& bytes, const uint8_t (&header)[N])
{
    // The size is tested first because a SysEx that closes early yields fewer bytes than the
    // header.
    return bytes.size() >= N && std::equal(header, header + N, bytes.begin());
}

}  // namespace

bool IsKaraokeSysExOfTypes(EventCell* cell, std::initializer_list<uint8_t> types, uint8_t* type)
{
    if (!IsKaraokeSysEx(cell)) return false;
    const uint8_t t = KaraokeSysExType(cell);
    if (types.size() != 0 && std::find(types.begin(), types.end(), t) == types.end()) return false;
    if (type) *type = t;
    return true;
}

bool IsKaraokeChordSysEx(EventCell* cell)
{
    return IsKaraokeSysExOfTypes(cell, {kKaraokeSysExChord});
}

bool IsKaraokeTextSysEx(EventCell* cell)
{
    return IsKaraokeSysExOfTypes(cell, {4, 5, 6, 7});
}

bool IsKaraokeSysExMarker(EventCell* cell)
{
    return IsKaraokeSysExOfTypes(cell, {kKaraokeSysExTiming, kKaraokeSysExMark9});
}

bool ReadKaraokeSysExText(EventCell* cell, std::string& text, size_t maxBytes)
{
    uint8_t type = 0;
    if (!IsKaraokeSysExOfTypes(cell, {kKaraokeSysExChord, 4, 5, 6, 7}, &type)) return false;
    const size_t textStart = kKaraokeTextOffset;
    // Room for header, text and closing F7: with maxBytes 10, at most 6 + 10 + 1 = 17 bytes are
    // copied.
    std::vector<uint8_t> bytes = ReadSysExBytes(cell, int(textStart + maxBytes + 1));
    text.clear();
    for (size_t i = textStart; i < bytes.size() && text.size() < maxBytes; ++i) {
        // A stray NUL ends the text, as it ends every stored text.
        if (bytes[i] == kStatusSysExEnd || bytes[i] == 0) break;
        text.push_back(char(bytes[i]));
    }
    return true;
}

bool IsXFChordSysEx(EventCell* cell)
{
    if (cell->status != kStatusSysEx) return false;
    return StartsWith(ReadSysExBytes(cell, int(sizeof kXFChordSysExHeader)), kXFChordSysExHeader);
}

bool IsXFChordMeta(EventCell* cell)
{
    if (cell->status != kStatusSequencerSpecific) return false;
    return StartsWith(ReadSequencerSpecificBytes(cell), kXFChordMetaHeader);
}
