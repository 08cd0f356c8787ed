#include "AudioProbe.h"

#include <cstdio>
#include <sstream>

namespace soundbank {

std::string ProbeAudio(const std::filesystem::path& path)
{
    const std::string command =
        "ffprobe -v error -select_streams a:0 "
        "-show_entries stream=codec_name,profile,sample_rate,channels,duration:format_tags=title,artist,album "
        "-of default=noprint_wrappers=1 '" + path.string() + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

std::vector<int16_t> DecodeAudio(const std::filesystem::path& path)
{
    const std::string command = "ffmpeg -v error -i '" + path.string() + "' -f s16le - 2>/dev/null";
    std::vector<int16_t> samples;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        int16_t buffer[4096];
        for (size_t n; (n = std::fread(buffer, sizeof buffer[0], 4096, pipe)) > 0;) samples.insert(samples.end(), buffer, buffer + n);
        pclose(pipe);
    }
    return samples;
}

std::string ProbeValue(const std::string& probe, const std::string& key)
{
    std::istringstream lines(probe);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=') {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

}  // namespace soundbank
