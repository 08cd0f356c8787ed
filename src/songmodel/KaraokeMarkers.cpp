#include "songmodel/KaraokeMarkers.h"

#include "songmodel/EventCell.h"
#include "songmodel/EventChain.h"

namespace {

// The header sits from the status byte (cell byte 5) on: bytes 5-7 of the
// first cell and bytes 0-2 of the next, then the type in byte 3.
constexpr uint8_t kKaraokeHeader[] = {0xF0, 0x00, 0x20, 0x24, 0x00};

uint8_t SysExByte(const EventCell* sysex, int index)
{
    // A payload runs on into the following cells, across a block edge too.
    int offset = 5 + index;
    auto* cell = const_cast<EventCell*>(sysex);
    for (; offset >= 8; offset -= 8) cell = NextCell(cell);
    return CellBytes(cell)[offset];
}

} // namespace

bool IsLyricSyncController(uint8_t status, uint8_t controller) { return status == 0xB0 && controller == 31; }

bool IsKaraokeSysEx(const EventCell* sysex)
{
    if (sysex->status != kStatusSysEx) return false;
    for (int i = 0; i < static_cast<int>(sizeof kKaraokeHeader); ++i) {
        const uint8_t byte = SysExByte(sysex, i);
        if (byte != kKaraokeHeader[i]) return false;
        if (byte == kStatusSysExEnd) return false;
    }
    return true;
}

uint8_t KaraokeSysExType(const EventCell* sysex) { return SysExByte(sysex, 5); }
