// Feeds arbitrary bytes to the MIDI file reader as a file: the load, the
// format probe and the quick scan must never crash, hang or run out of memory.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "songmodel/MidiFileProbe.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongAlerts.h"
#include "songmodel/SongStore.h"
#include "support/smf/MemoryFile.h"

namespace {

class DiscardingSink : public SongAlertSink {
public:
    void ShowInfoAlert(const std::string&) override {}
};

// One in-memory file, rewritten for every input and opened by path.
smf::MemoryFile* gFile = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static DiscardingSink sink;
    SetSongAlertSink(&sink);
    if (!InitSongStore()) std::abort();
    static smf::MemoryFile file("fuzz.mid");
    if (!file.valid()) std::abort();
    gFile = &file;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!gFile->Write(data, size)) return 0;
    const char* path = gFile->path().c_str();
    PLoadMIDI(nullptr, path, false, false);
    int format = 0;
    ProbeMidiFileFormat(path, format);
    char name[64];
    MidiFileInfo info;
    info.requested = kMidiInfoName | kMidiInfoTempo | kMidiInfoKey;
    info.name = name;
    info.nameSize = sizeof name;
    ScanMidiFileInfo(path, info);
    return 0;
}
