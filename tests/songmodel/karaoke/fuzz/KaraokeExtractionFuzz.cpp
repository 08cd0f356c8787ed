// Feeds arbitrary bytes to the load as a file and builds the karaoke model
// of whatever loaded, with the lyric and chord options on and then off:
// extraction must never crash, hang or read past a buffer.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "songmodel/KaraokeModel.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/LyricSettings.h"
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
    static DiscardingSink sink;
    SetSongAlertSink(&sink);
    if (!InitSongStore()) std::abort();
    static smf::MemoryFile file("fuzz.kar");
    if (!file.valid()) std::abort();
    gFile = &file;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!gFile->Write(data, size)) return 0;
    if (!PLoadMIDI(nullptr, gFile->path().c_str(), true, true)) return 0;
    CKaraokeModel model;
    SetLyricOptions(1);
    ApplyLyricsSettings(model);
    SetLyricOptions(0);
    ApplyLyricsSettings(model);
    SetLyricOptions(1);
    return 0;
}
