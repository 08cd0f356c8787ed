// Feeds arbitrary bytes to the load as a file and detects the chords of
// whatever loaded, at every resolution with and without the automatic
// choice: detection must never crash, hang or read past a buffer.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "songmodel/ChordAnalyser.h"
#include "songmodel/ChordDetection.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongAlerts.h"
#include "songmodel/SongStore.h"
#include "support/smf/MemoryFile.h"

namespace {

class DiscardingSink : public SongAlertSink {
public:
    void ShowInfoAlert(const std::string&) override {}
};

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
    if (!PLoadMIDI(nullptr, gFile->path().c_str(), true, true)) return 0;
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
