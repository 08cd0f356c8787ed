#pragma once
// What the track chunks of a Standard MIDI File carry, as an independent,
// forgiving reader sees it: for checking what a save keeps of a file without
// asking the program's own reader. A chunk it cannot read
// to its end is listed with what it read up to there.

#include "support/smf/SmfBuilder.h"

#include <string>
#include <utility>
#include <vector>

namespace smf {

// One event of a chunk: its time in the file's ticks and its bytes after
// the delta time, a channel message's status written out when the file used
// running status, a meta's or escape's length as the file gave it.
struct ChunkEvent {
    uint32_t time = 0;
    Bytes bytes;
    bool operator==(const ChunkEvent&) const = default;
};

struct TrackChunk {
    // Any event besides the end of track.
    bool carriesEvent = false;
    // The data of every sequence-name meta event (FF 03), in order.
    std::vector<std::string> names;
    // The text meta events (FF 01, 02, 04-07) in order: type and bytes.
    std::vector<std::pair<uint8_t, std::string>> texts;
    // Every event but the end of track, in order.
    std::vector<ChunkEvent> events;
};

struct ChunkListing {
    int format = -1;   // -1: no header found
    int division = 0;
    std::vector<TrackChunk> chunks;   // the MTrk chunks up to the first other chunk
};

ChunkListing ListTrackChunks(const Bytes& file);

}  // namespace smf
