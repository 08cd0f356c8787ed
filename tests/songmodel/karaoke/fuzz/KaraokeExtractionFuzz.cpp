// Feeds arbitrary bytes to the load as a file and builds the karaoke model
// of whatever loaded, with the lyric and chord options on and then off:
// extraction must never crash, hang or read past a buffer.

#include <cstdint>

#include "songmodel/KaraokeModel.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/LyricSettings.h"
#include "songmodel/MidiFileReader.h"
#include "support/fuzzload/FuzzLoad.h"

namespace {

void SetLyricOptions(uint8_t on)
{
    gShowMIDIMarkerEvents = on;
    gCollectChordEvents = on;
    gDetectChordsWithinBrackets = on;
    gDetectChordsNoBrackets = on;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzLoad("fuzz.kar");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzFile(data, size)) return 0;
    if (!PLoadMIDI(nullptr, FuzzFilePath(), true, true)) return 0;
    CKaraokeModel model;
    SetLyricOptions(1);
    ApplyLyricsSettings(model);
    SetLyricOptions(0);
    ApplyLyricsSettings(model);
    SetLyricOptions(1);
    return 0;
}
