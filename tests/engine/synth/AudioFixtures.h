// Audio files for the reader and writer tests: written with libsndfile, probed with ffprobe.
#pragma once

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sndfile.h>
#include <string>
#include <vector>

namespace fixtures {

// A sine of `frequency` on every channel, as 16-bit PCM in the given libsndfile format.
inline bool WriteSine(const std::filesystem::path& path, int format, int rate, int channels, double seconds,
                      double frequency = 441.0)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const auto frames = static_cast<sf_count_t>(seconds * rate);
    std::vector<short> samples(static_cast<size_t>(frames * channels));
    for (sf_count_t f = 0; f < frames; ++f) {
        const auto value = static_cast<short>(std::lround(12000 * std::sin(2 * M_PI * frequency * static_cast<double>(f) / rate)));
        for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(f * channels + c)] = value;
    }
    sf_writef_short(file, samples.data(), frames);
    sf_set_string(file, SF_STR_TITLE, "Sine");
    sf_close(file);
    return true;
}

// ffprobe's "key=value" lines for the first audio stream and the format; empty when
// ffprobe is not installed.
inline std::string Probe(const std::filesystem::path& path)
{
    const std::string command = "ffprobe -v error -select_streams a:0 -show_entries "
                                "stream=codec_name,profile,sample_rate,channels,duration_ts,time_base:format_tags=title,artist,album:format=duration "
                                "-of default=noprint_wrappers=1 '" + path.string() + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

inline std::string ProbeValue(const std::string& probe, const std::string& key)
{
    const std::string prefix = key + "=";
    size_t at = probe.rfind("\n" + prefix);
    at = probe.compare(0, prefix.size(), prefix) == 0 ? 0 : (at == std::string::npos ? at : at + 1);
    if (at == std::string::npos) return {};
    const size_t end = probe.find('\n', at);
    return probe.substr(at + prefix.size(), end - at - prefix.size());
}

}  // namespace fixtures
