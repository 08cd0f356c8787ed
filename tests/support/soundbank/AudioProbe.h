// What ffprobe reports of an audio file, for tests of the files the system writes.
#pragma once

#include <filesystem>
#include <string>

namespace soundbank {

// ffprobe's "key=value" lines for the first audio stream and the container (codec_name,
// profile, sample_rate, channels, duration and the TAG:title, TAG:artist, TAG:album
// tags); empty when ffprobe is not installed.
std::string ProbeAudio(const std::filesystem::path& path);

// The value of one key in ProbeAudio's text; empty when absent.
std::string ProbeValue(const std::string& probe, const std::string& key);

}  // namespace soundbank
