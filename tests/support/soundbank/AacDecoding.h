// AAC packets as an encoder hands them out, decoded by FFmpeg without a file: each
// packet's audio is put where its timestamp says, so that the streams of single
// segments line up with the song they were cut from.
#pragma once

#include "platform/audio/AacSegmentEncoder.h"

#include <cstdint>
#include <vector>

namespace soundbank {

// `frames` interleaved 16-bit frames from sample `first` on (silence where no packet
// reaches); empty when FFmpeg cannot decode them.
std::vector<int16_t> DecodeAacPackets(const std::vector<audio::AacPacket>& packets, int64_t first, int64_t frames,
                                      const audio::AacSettings& settings = {});

}  // namespace soundbank
