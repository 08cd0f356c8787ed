#pragma once
// The events of a file the song does not act on: key and time signatures
// outside the first track, other programs' sequencer-specific data, channel
// prefixes, ports, SMPTE offsets, every sequence name, escapes, meta events
// of kinds the store has no place for. Each is kept by its bytes, at its
// tick, in a chain of its own beside its track's (TrackHeader::kept; a
// format 1 file's first chunk has SongSlot::conductorKept), so that a save
// writes it back where it stood. Nothing that plays, scans or shows a song
// walks these chains.
//
// A kept cell: the tick, aux = flags, status kStatusKept, data1 = the file's
// status byte (0xFF meta, 0xF7 escape), data2 = the meta type (0 for an
// escape); the following cells hold, escaped as a text's bytes are, the
// event's order within its tick (4 bytes, big-endian) and its data.

#include "songmodel/EventCell.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint8_t kStatusKept = 0xF6;
// The sequence name that gave the track (or the song) its listed name: a
// save writes it where it stood, in place of the name the writer would put
// first, unless the name was changed since.
inline constexpr uint8_t kKeptNameGiver = 0x01;

struct KeptEvent {
    int32_t tick = 0;
    // How many of the events its chunk writes back from the store (track
    // events, and conductor events in the first chunk) stood at its tick
    // before it, so that a save puts it back among them.
    uint32_t order = 0;
    uint8_t status = 0xFF;
    uint8_t type = 0;
    uint8_t flags = 0;
    std::string data;
};

// A chain of the events, in their order, closed; its first cell.
EventCell* StoreKeptChain(const std::vector<KeptEvent>& events);
KeptEvent ReadKeptEvent(EventCell* cell);
// The next kept cell after `cell`, or the chain's end cell.
EventCell* NextKeptEvent(EventCell* cell);
// Every event of a chain (nullptr: none), in order.
std::vector<KeptEvent> ReadKeptChain(EventCell* first);
// A sequence name's data as the store keeps a name: at most 100 bytes, up
// to a 0.
std::string StoredName(const std::string& data);
