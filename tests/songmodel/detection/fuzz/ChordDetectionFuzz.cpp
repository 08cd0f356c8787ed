// Feeds arbitrary bytes to the load as a file and detects the chords of
// whatever loaded, at every resolution with and without the automatic
// choice: detection must never crash, hang or read past a buffer.

#include <cstdint>

#include "songmodel/ChordAnalyser.h"
#include "songmodel/ChordDetection.h"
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
    if (!PLoadMIDI(nullptr, FuzzFilePath(), true, true)) return 0;
    ChordAnalyser analyser;
    for (int resolution : {1, 2, 4, 8}) {
        for (bool automatic : {false, true}) {
            analyser.SetResolution(resolution);
            analyser.SetAutomaticResolution(automatic);
            KaraokeChordList chords;
            DetectChords(analyser, chords);
        }
    }
    return 0;
}
