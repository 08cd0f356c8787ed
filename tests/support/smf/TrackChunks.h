#pragma once
// What the track chunks of a Standard MIDI File carry besides their music,
// as an independent, forgiving reader sees it: for checking what a save keeps
// of a file without asking the program's own reader. A chunk it cannot read
// to its end is listed with what it read up to there.

#include "support/smf/SmfBuilder.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace smf {

struct TrackChunk {
    // Any event besides the end of track.
    bool carriesEvent = false;
    // The data of every sequence-name meta event (FF 03), in order.
    std::vector<std::string> names;
    std::optional<uint8_t> port;         // the first FF 21 of length 1
    std::optional<Bytes> smpteOffset;    // the first FF 54 of length 5
    uint32_t smpteOffsetTime = 0;        // its time in the file's ticks
    // The text meta events (FF 01, 02, 04-07) in order: type and bytes.
    std::vector<std::pair<uint8_t, std::string>> texts;
};

struct ChunkListing {
    int format = -1;   // -1: no header found
    std::vector<TrackChunk> chunks;   // the MTrk chunks up to the first other chunk
};

ChunkListing ListTrackChunks(const Bytes& file);

}  // namespace smf
