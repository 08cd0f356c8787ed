// A song rendered as the export renders it, coded by the export's own writer (in segments on
// several cores, joined) and by one encoder over the whole render, each decoded by FFmpeg and
// compared with the rendered samples.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace exportquality {

inline constexpr int kChannels = 2;

struct Render {
    std::vector<int16_t> samples;  // interleaved stereo, 44.1 kHz
    int64_t frames = 0;
};

// The song on the bank at full volume through an AIFF file; no frames when the render fails.
Render RenderSong(const std::filesystem::path& song, const std::filesystem::path& bank, const std::filesystem::path& aiff);

// The render through the export's own m4a writer, in the render's blocks, decoded (empty
// without ffmpeg); nullopt when the writer fails.
std::optional<std::vector<int16_t>> ExportAndDecode(const Render& render, const std::filesystem::path& m4a);

// The render coded whole by one encoder that starts `lead` frames of silence early (which
// shifts every coding frame against the song), decoded; empty when the encoder fails.
std::vector<int16_t> EncodeWhole(const Render& render, int64_t lead);

// Signal to noise of a decoding of the whole render, in dB (0 for one shorter than the render).
double WholeSnr(const Render& render, const std::vector<int16_t>& decoded);

}  // namespace exportquality
