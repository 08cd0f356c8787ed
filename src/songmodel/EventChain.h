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
EventCell* LastEvent(EventCell* first);
EventCell* FindChainEnd(EventCell* cell);
EventCell* NextBlockFirstEvent(EventCell* cell);
EventCell* FindNoteOff(EventCell* noteOn);

inline bool IsEndSentinel(const EventCell* cell) { return cell == &gEndSentinelCell; }

// Payloads (position 0 = from the status byte, 1 = from data1). The store
// functions return the cell after the last one used, already cleared.
EventCell* StoreEventBytes(const uint8_t* bytes, int count, EventCell* cell, int position);
EventCell* StoreEventText(const char* text, int count, EventCell* cell, int position);
std::string ReadEventText(EventCell* cell);
std::vector<uint8_t> ReadSequencerSpecificBytes(EventCell* cell);
std::vector<uint8_t> ReadSysExBytes(EventCell* cell, int maximumCount);
// The same into a caller's buffer, without allocating (for the sequencer);
// returns the number of bytes copied.
int ReadSysExBytes(EventCell* cell, uint8_t* out, int maximumCount);
