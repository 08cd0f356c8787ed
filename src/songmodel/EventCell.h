#pragma once

#include <cstdint>
#include <cstring>

// One event of a song in 8 bytes. Continuation cells of a SysEx, text or
// sequencer-specific payload use all 8 bytes as payload; their status byte is
// always below 0x80 or 0xF7, which is how walkers tell them from event starts.
struct EventCell {
    int32_t tick;
    uint8_t aux;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};
static_assert(sizeof(EventCell) == 8, "cells are exactly 8 bytes");

// Store-level statuses besides the MIDI channel messages 0x80-0xEF.
inline constexpr uint8_t kStatusSysEx = 0xF0;
inline constexpr uint8_t kStatusTempo = 0xF1;
inline constexpr uint8_t kStatusTimeSignature = 0xF2;
inline constexpr uint8_t kStatusText = 0xF3;
inline constexpr uint8_t kStatusKeySignature = 0xF4;
inline constexpr uint8_t kStatusSequencerSpecific = 0xF5;
inline constexpr uint8_t kStatusSysExEnd = 0xF7;
inline constexpr uint8_t kStatusLink = 0xFD;
inline constexpr uint8_t kStatusHead = 0xFE;
inline constexpr uint8_t kStatusEnd = 0xFF;

// Kind bits of a text cell (aux).
inline constexpr uint8_t kTextKindText = 1;
inline constexpr uint8_t kTextKindCopyright = 2;
inline constexpr uint8_t kTextKindLyric = 4;
inline constexpr uint8_t kTextKindMarker = 8;
inline constexpr uint8_t kTextKindCuePoint = 16;
inline constexpr uint8_t kTextKindInstrumentName = 32;

// A block: cell 0 the head, cells 1-32 events, cell 33 the link.
inline constexpr int kBlockCells = 34;
inline constexpr int kFirstEventCell = 1;
inline constexpr int kLastEventCell = 32;
inline constexpr int kLinkCell = 33;

struct EventBlock {
    EventCell cells[kBlockCells];
};
static_assert(sizeof(EventBlock) == 272, "blocks are 34 cells");

// Heads and links name their neighbour block by a 32-bit reference (0 = none),
// resolved through the pool's fixed table of batches (EventBlockPool.h).
using BlockRef = uint32_t;

inline bool IsEventStart(uint8_t status) { return status >= 0x80 && status <= 0xF5; }
inline bool IsEventStart(const EventCell* cell) { return IsEventStart(cell->status); }
inline bool IsEndCell(const EventCell* cell) { return cell->status == kStatusEnd; }
inline bool IsLinkCell(const EventCell* cell) { return cell->status == kStatusLink; }
inline bool IsHeadCell(const EventCell* cell) { return cell->status == kStatusHead; }

// The 8 bytes of a cell in storage order, for payloads.
inline uint8_t* CellBytes(EventCell* cell) { return reinterpret_cast<uint8_t*>(cell); }
inline const uint8_t* CellBytes(const EventCell* cell) { return reinterpret_cast<const uint8_t*>(cell); }

inline BlockRef CellBlockRef(const EventCell* cell)
{
    BlockRef ref;
    std::memcpy(&ref, cell, sizeof ref);
    return ref;
}
inline void SetCellBlockRef(EventCell* cell, BlockRef ref) { std::memcpy(cell, &ref, sizeof ref); }

// Tempo cells hold BPM x 100 split over aux, data1 and data2.
inline int32_t UnpackTempo(const EventCell* cell)
{
    return cell->aux * 25600 + cell->data1 * 100 + cell->data2;
}
inline void PackTempo(EventCell* cell, int32_t bpmTimes100)
{
    const int32_t whole = bpmTimes100 / 100;
    cell->data2 = static_cast<uint8_t>(bpmTimes100 % 100);
    cell->data1 = static_cast<uint8_t>(whole & 0xFF);
    cell->aux = static_cast<uint8_t>((whole >> 8) & 0xFF);
}

// The value held to [low, high]; the high bound is tested first.
template <typename T>
constexpr T Clamp(T value, T low, T high)
{
    if (value > high) return high;
    if (value < low) return low;
    return value;
}
