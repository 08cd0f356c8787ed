// smfexport SONG OUT.m4a [--bank PATH] [--volume V] [--cores N] [--title T]
// Exports a Standard MIDI File as AAC audio in an "m4a" file through the program's own audio
// export (the routine the file browser starts), without the screens: the progress line, the
// finishing step and the result as the export reports them. The title is the song's sequence
// name unless --title gives one; --cores sets how many cores render (default: the kit's choice).
#include "engine/AudioExport.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/synthkit/SynthKit.h"
#include "songmodel/MidiFileProbe.h"

#include <glib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: smfexport SONG OUT.m4a [--bank PATH] [--volume 0..1] [--cores N] [--title T]\n");
    return 64;
}

// The sequence name as UTF-8 (read as Latin-1 when it is not), or none.
std::optional<std::string> SequenceName(const std::string& path)
{
    char name[256] = {};
    MidiFileInfo info;
    info.requested = kMidiInfoName;
    info.name = name;
    info.nameSize = sizeof name;
    if (!ScanMidiFileInfo(path.c_str(), info) || !(info.found & kMidiInfoName) || !name[0]) return std::nullopt;
    if (g_utf8_validate(name, -1, nullptr)) return std::string(name);
    std::unique_ptr<gchar, decltype(&g_free)> converted(g_convert(name, -1, "UTF-8", "ISO-8859-1", nullptr, nullptr, nullptr), g_free);
    return converted ? std::optional<std::string>(converted.get()) : std::nullopt;
}

std::shared_ptr<AudioExport> gExport;

void CancelOnSignal(int)
{
    if (gExport) gExport->cancel();  // an atomic store: safe in a signal handler
}

}  // namespace

int main(int argc, char** argv)
{
    AudioExportRequest request;
    request.bankPath = synthkit::DefaultBankPath();
    std::optional<std::string> title;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--bank") == 0 && hasValue) {
            request.bankPath = argv[++i];
        } else if (std::strcmp(argv[i], "--title") == 0 && hasValue) {
            title = argv[++i];
        } else if (std::strcmp(argv[i], "--volume") == 0 && hasValue) {
            char* end = nullptr;
            request.volume = std::strtof(argv[++i], &end);
            if (*end || request.volume < 0 || request.volume > 1) return Usage();
        } else if (std::strcmp(argv[i], "--cores") == 0 && hasValue) {
            char* end = nullptr;
            request.renderCores = static_cast<int>(std::strtol(argv[++i], &end, 10));
            if (*end || request.renderCores < 1) return Usage();
        } else if (argv[i][0] == '-') {
            return Usage();
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (files.size() != 2) return Usage();
    request.midiPath = files[0];
    request.m4aPath = files[1];
    request.aiffFolder = fnd::DeletingLastPathComponent(files[1]);
    request.title = title ? title : SequenceName(files[0]);

    std::optional<AudioExportResult> result;
    AudioExportObserver observer;
    observer.progress = [](float fraction) { std::fprintf(stderr, "\rexporting %3d%%", static_cast<int>(fraction * 100.0f + 0.5f)); };
    observer.finishing = [] { std::fprintf(stderr, "\nfinishing\n"); };
    observer.completion = [&](const AudioExportResult& r) { result = r; };
    gExport = AudioExport::Start(request, observer);
    std::signal(SIGINT, CancelOnSignal);
    std::signal(SIGTERM, CancelOnSignal);
    while (!fnd::RunLoop::main().runUntil([&] { return result.has_value(); }, 3600)) {
    }
    if (result->code == kAudioExportCancelled) std::fprintf(stderr, "\nsmfexport: cancelled\n");
    if (!result->reason.empty()) std::fprintf(stderr, "smfexport: error %d: %s\n", result->code, result->reason.c_str());
    return result->code == kAudioExportDone ? 0 : 1;
}
