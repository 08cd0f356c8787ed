// Feeds arbitrary bytes to the MIDI file reader as a file: the load, the
// format probe and the quick scan must never crash, hang or run out of memory.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "songmodel/MidiFileProbe.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongAlerts.h"
#include "songmodel/SongStore.h"

namespace {

class DiscardingSink : public SongAlertSink {
public:
    void ShowInfoAlert(const std::string&) override {}
};

// One in-memory file, rewritten for every input and opened by path.
int gFileDescriptor = -1;
std::string gPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static DiscardingSink sink;
    SetSongAlertSink(&sink);
    if (!InitSongStore()) std::abort();
    gFileDescriptor = memfd_create("fuzz.mid", 0);
    if (gFileDescriptor < 0) std::abort();
    gPath = "/proc/self/fd/" + std::to_string(gFileDescriptor);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (ftruncate(gFileDescriptor, 0) != 0) return 0;
    if (size > 0 && pwrite(gFileDescriptor, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    PLoadMIDI(nullptr, gPath.c_str(), false, false);
    int format = 0;
    ProbeMidiFileFormat(gPath.c_str(), format);
    char name[64];
    MidiFileInfo info;
    info.requested = kMidiInfoName | kMidiInfoTempo | kMidiInfoKey;
    info.name = name;
    info.nameSize = sizeof name;
    ScanMidiFileInfo(gPath.c_str(), info);
    return 0;
}
