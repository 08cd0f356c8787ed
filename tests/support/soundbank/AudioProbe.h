// What ffprobe reports of an audio file, for tests of the files the system writes, the
// 16-bit samples of such a file, and FluidSynth's own render of a song to compare with.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soundbank {

struct Pcm16Audio {
    int rate = 0;
    int channels = 0;
    int format = 0;  // libsndfile's format word
    std::vector<int16_t> samples;  // interleaved
};

// The file's samples as 16-bit integers; empty when libsndfile cannot read it.
Pcm16Audio ReadPcm16(const std::filesystem::path& path);

// The song rendered by the fluidsynth program at its own defaults (as `fluidsynth -F`),
// to a 16-bit WAV file at 44.1 kHz; false when the program is not installed or fails.
bool RenderWithFluidSynthProgram(const std::filesystem::path& bank, const std::filesystem::path& song,
                                 const std::filesystem::path& wav);

// ffprobe's "key=value" lines for the first audio stream and the container (codec_name,
// profile, sample_rate, channels, duration and the TAG:title, TAG:artist, TAG:album
// tags); empty when ffprobe is not installed.
std::string ProbeAudio(const std::filesystem::path& path);

// The file decoded by ffmpeg: interleaved 16-bit frames at its own rate and channel count;
// empty when ffmpeg is not installed or cannot read it.
std::vector<int16_t> DecodeAudio(const std::filesystem::path& path);

// What ffmpeg warns of while decoding the whole file (its warnings and errors, one a line);
// empty for a clean file.
std::string DecodeWarnings(const std::filesystem::path& path);

// The value of one key in ProbeAudio's text; empty when absent.
std::string ProbeValue(const std::string& probe, const std::string& key);

}  // namespace soundbank
