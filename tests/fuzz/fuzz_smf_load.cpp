// Feeds arbitrary bytes to the MIDI file reader as a file: the load, the
// format probe and the quick scan must never crash, hang or run out of memory.

#include <cstdint>

#include "songmodel/MidiFileProbe.h"
#include "songmodel/MidiFileReader.h"
#include "support/fuzzload/FuzzLoad.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzLoad("fuzz.mid");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzFile(data, size)) return 0;
    const char* path = FuzzFilePath();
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
