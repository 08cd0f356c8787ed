// What ffprobe reports of an audio file, for tests of the files the system writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soundbank {

// ffprobe's "key=value" lines for the first audio stream and the container (codec_name,
// profile, sample_rate, channels, duration and the TAG:title, TAG:artist, TAG:album
// tags); empty when ffprobe is not installed.
std::string ProbeAudio(const std::filesystem::path& path);

// The file decoded by ffmpeg: interleaved 16-bit frames at its own rate and channel count;
// empty when ffmpeg is not installed or cannot read it.
std::vector<int16_t> DecodeAudio(const std::filesystem::path& path);

// The value of one key in ProbeAudio's text; empty when absent.
std::string ProbeValue(const std::string& probe, const std::string& key);

}  // namespace soundbank
