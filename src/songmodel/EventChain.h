#pragma once

#include "songmodel/EventCell.h"

#include <cstdint>
#include <string>
#include <vector>

// Walking event chains. Events start at cells with status 0x80-0xF5; chains
// close with an end cell (0xFF).

// A shared, never written cell with status 0xFF: what NextBlockFirstEvent
// answers when the next block starts inside a payload. It lies in no block,
// so it is only ever compared against, never walked from.
extern const EventCell gEndSentinelCell;

// The steps across a block boundary (and over payload cells) live out of
// line; the common step to the neighbouring cell of the same block is inline,
// because every walk of a song (load, scans, lyrics, sequencer) takes it once
// per event.
EventCell* NextCellAcrossBlocks(EventCell* cell);
EventCell* PreviousCellAcrossBlocks(EventCell* cell);
EventCell* NextEventAfterPayload(EventCell* cell);

inline EventCell* NextCell(EventCell* cell)
{
    if (!IsLinkCell(cell) && !IsLinkCell(cell + 1)) return cell + 1;
    return NextCellAcrossBlocks(cell);
}
inline EventCell* PreviousCell(EventCell* cell)
{
    if (!IsHeadCell(cell) && !IsHeadCell(cell - 1)) return cell - 1;
    return PreviousCellAcrossBlocks(cell);
}
inline EventCell* NextEvent(EventCell* cell)
{
    if (!IsLinkCell(cell)) {
        EventCell* next = cell + 1;
        if (IsEventStart(next) || IsEndCell(next)) return next;
    }
    return NextEventAfterPayload(cell);
}
EventCell* PreviousEvent(EventCell* cell);

// The events NextEvent steps through from `first` (an event or end cell) to
// the chain's end, in order, each handed to `visit`: every event when
// `lowest` is kEveryEvent, only SysEx, meta-kind and conductor cells when it
// is kNonChannelEvents. The cells are looked at in place, block by block, so
// a walk that wants only the few non-channel events of a track costs one
// status test per cell.
inline constexpr uint8_t kEveryEvent = 0x80;
inline constexpr uint8_t kNonChannelEvents = 0xF0;
template <typename Visit>
void ForEachEventFrom(EventCell* first, uint8_t lowest, Visit&& visit)
{
    for (EventCell* cell = first;;) {
        const uint8_t status = cell->status;
        if (status >= lowest) {
            if (status <= kStatusSequencerSpecific) {
                visit(cell);
            } else if (status == kStatusEnd) {
                return;
            } else if (status == kStatusLink) {
                EventCell* next = NextCellAcrossBlocks(cell);
                if (next == cell) return;  // a chain without its end cell stops at the pool's last link
                cell = next;
                continue;
            }
        }
        ++cell;
    }
}
EventCell* LastEvent(EventCell* first);
EventCell* FindChainEnd(EventCell* cell);
EventCell* NextBlockFirstEvent(EventCell* cell);
EventCell* FindNoteOff(EventCell* noteOn);

inline bool IsEndSentinel(const EventCell* cell) { return cell == &gEndSentinelCell; }

// Payloads (position 0 = from the status byte, 1 = from data1). The store
// functions return the cell after the last one used, already cleared. A
// text is stored as its `count` bytes, every one of them kept (a 0 too), and
// the 0 that ends it is added.
EventCell* StoreEventBytes(const uint8_t* bytes, int count, EventCell* cell, int position);
EventCell* StoreEventText(const char* text, int count, EventCell* cell, int position);
// Any bytes, escaped as a text's are; read back whole by ReadEscapedBytes.
EventCell* StoreEscapedBytes(const uint8_t* bytes, int count, EventCell* cell, int position);
std::string ReadEscapedBytes(EventCell* cell, int position);
// The text as it is shown: its first 256 bytes up to a 0 byte, a byte 0x01
// as "?".
std::string ReadEventText(EventCell* cell);
// The text's bytes as the file held them, all of them.
std::string ReadEventTextBytes(EventCell* cell);
std::vector<uint8_t> ReadSequencerSpecificBytes(EventCell* cell);
std::vector<uint8_t> ReadSysExBytes(EventCell* cell, int maximumCount);
// The same into a caller's buffer, without allocating (for the sequencer);
// returns the number of bytes copied.
int ReadSysExBytes(EventCell* cell, uint8_t* out, int maximumCount);
