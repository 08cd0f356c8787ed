// aiff2m4a IN OUT.m4a [--title T]
// Converts an audio file (the rendered AIFF of the audio export, or any file the reader
// takes) to AAC in an "m4a" file at up to 44.1 kHz stereo, in the export's 4096-frame
// blocks, through the system's audio file reader and writer.
#include "engine/ExtAudioFileRead.h"
#include "engine/ExtAudioFileWrite.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlockFrames = 4096;

int Usage()
{
    std::fprintf(stderr, "usage: aiff2m4a IN OUT.m4a [--title T]\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* title = nullptr;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) {
            title = argv[++i];
        } else if (argv[i][0] == '-') {
            return Usage();
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (files.size() != 2) return Usage();

    CExtAudioFileRead reader;
    if (reader.OpenURL(files[0], 44100, 2, 16) != 0) {
        std::fprintf(stderr, "aiff2m4a: cannot read %s\n", files[0].c_str());
        return 1;
    }
    CExtAudioFileWrite writer;
    writer.SetInfo(title, nullptr, nullptr);
    if (writer.Create(files[1], reader.GetSampleRate(), reader.GetChannels(), 16, audio::kFileTypeM4A) != 0) {
        std::fprintf(stderr, "aiff2m4a: cannot create %s\n", files[1].c_str());
        return 1;
    }
    std::vector<int16_t> block(kBlockFrames * static_cast<size_t>(reader.GetChannels()));
    for (;;) {
        uint32_t frames = kBlockFrames;
        if (reader.Read(&frames, block.data(), static_cast<uint32_t>(block.size() * sizeof(int16_t))) != 0 || frames == 0) break;
        if (writer.ExtAudioFileWrite(frames, block.data()) != 0) {
            writer.Close();
            std::filesystem::remove(files[1]);
            std::fprintf(stderr, "aiff2m4a: writing %s failed\n", files[1].c_str());
            return 1;
        }
    }
    if (writer.Close() != 0) {
        std::fprintf(stderr, "aiff2m4a: finishing %s failed\n", files[1].c_str());
        return 1;
    }
    return 0;
}
