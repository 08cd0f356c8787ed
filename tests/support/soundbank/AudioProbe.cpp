/*
 * Inspects audio files by two routes: libsndfile reads samples in process, while the ffprobe,
 * ffmpeg and fluidsynth programs run through a shell. Text results pass through one helper that
 * gathers a command's output, and ProbeValue then picks single values out of the probe text. A
 * command that cannot run shows up as an empty or false result, not as an exception.
 */
#include "AudioProbe.h"

#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace soundbank {
namespace {

// What a shell command line prints (the tests quote the paths of their own making in it).
std::string CommandOutput(const std::string& command)
{
    // Stays empty when the pipe cannot be opened. A line longer than the buffer arrives in several
    // reads, which appending joins again.
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

}  // namespace

Pcm16Audio ReadPcm16(const std::filesystem::path& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Pcm16Audio audio;
    if (!file) return audio;
    audio.rate = info.samplerate;
    audio.channels = info.channels;
    audio.format = info.format;
    audio.samples.resize(static_cast<size_t>(info.frames * info.channels));
    // This call counts frames, not single values, so the buffer above must hold frames times
    // channels.
    sf_readf_short(file, audio.samples.data(), info.frames);
    sf_close(file);
    return audio;
}

bool RenderWithFluidSynthProgram(const std::filesystem::path& bank, const std::filesystem::path& song,
                                 const std::filesystem::path& wav)
{
    // Test paths of our own making (a temporary folder), quoted for the shell.
    const std::string command = "fluidsynth -n -i -q -F '" + wav.string() + "' -T wav -O s16 -r 44100 '" +
                                bank.string() + "' '" + song.string() + "' >/dev/null 2>&1";
    // Success needs both a zero exit status and the output file in place.
    return std::system(command.c_str()) == 0 && std::filesystem::exists(wav);
}

std::string ProbeAudio(const std::filesystem::path& path)
{
    const std::string command =
        "ffprobe -v error -select_streams a:0 "
        "-show_entries stream=codec_name,profile,sample_rate,channels,duration:format_tags=title,artist,album "
        "-of default=noprint_wrappers=1 '" + path.string() + "' 2>/dev/null";
    return CommandOutput(command);
}

std::vector<int16_t> DecodeAudio(const std::filesystem::path& path)
{
    // With no rate or channel option, ffmpeg keeps the file's own; -nostdin stops it from reading
    // the tests' input.
    const std::string command = "ffmpeg -nostdin -v error -i '" + path.string() + "' -f s16le - 2>/dev/null";
    std::vector<int16_t> samples;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        int16_t buffer[4096];
        // fread returns whole samples, so a short last read appends just the n that arrived.
        for (size_t n; (n = std::fread(buffer, sizeof buffer[0], 4096, pipe)) > 0;) samples.insert(samples.end(), buffer, buffer + n);
        pclose(pipe);
    }
    return samples;
}

std::string DecodeWarnings(const std::filesystem::path& path)
{
    // ffmpeg logs to its error stream, hence 2>&1; the null output decodes the audio and discards
    // it.
    const std::string command = "ffmpeg -nostdin -v warning -i '" + path.string() + "' -f null - 2>&1";
    return CommandOutput(command);
}

std::string ProbeValue(const std::string& probe, const std::string& key)
{
    std::istringstream lines(probe);
    for (std::string line; std::getline(lines, line);) {
        // The '=' must follow the key directly, so "codec" does not match "codec_name=aac". The
        // size check comes first to keep that index in range.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=') {
            return line.substr(key.size() + 1);
        }
    }
    return {};
}

}  // namespace soundbank
