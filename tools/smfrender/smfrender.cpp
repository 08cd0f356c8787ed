// smfrender FILE OUT.aiff [--bank PATH] [--volume V]
// Renders a Standard MIDI File to a 44.1 kHz stereo 16-bit AIFF file through the system's
// offline synthesiser render, as the audio export does, with a progress line.
#include "engine/SynthOutput.h"
#include "platform/synthkit/SynthKit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: smfrender FILE OUT.aiff [--bank PATH] [--volume 0..1]\n");
    return 64;
}

void ShowProgress(void*, float fraction)
{
    std::fprintf(stderr, "\rrendering %3d%%", static_cast<int>(fraction * 100.0f + 0.5f));
}

}  // namespace

int main(int argc, char** argv)
{
    ExportRequest request;
    request.bankPath = synthkit::DefaultBankPath();
    request.progress = ShowProgress;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bank") == 0 && i + 1 < argc) {
            request.bankPath = argv[++i];
        } else if (std::strcmp(argv[i], "--volume") == 0 && i + 1 < argc) {
            char* end = nullptr;
            request.volume = std::strtof(argv[++i], &end);
            if (*end || request.volume < 0 || request.volume > 1) return Usage();
        } else if (argv[i][0] == '-') {
            return Usage();
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (files.size() != 2) return Usage();
    request.midiPath = files[0];
    request.aiffPath = files[1];
    const int result = ExportOndrelSynthFile(request);
    std::fprintf(stderr, "\n");
    if (result != kExportDone) std::fprintf(stderr, "smfrender: the render of %s failed\n", request.midiPath.c_str());
    return result;
}
