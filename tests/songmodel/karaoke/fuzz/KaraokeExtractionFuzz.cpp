// Feeds arbitrary bytes to the load as a file and builds the karaoke model
// of whatever loaded, with chords from the file and with every lyric and
// chord option off: extraction must never crash, hang or read past a buffer.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "songmodel/KaraokeModel.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/LyricSettings.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongAlerts.h"
#include "songmodel/SongStore.h"

namespace {

class DiscardingSink : public SongAlertSink {
public:
    void ShowInfoAlert(const std::string&) override {}
};

int gFileDescriptor = -1;
std::string gPath;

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
    gFileDescriptor = memfd_create("fuzz.kar", 0);
    if (gFileDescriptor < 0) std::abort();
    gPath = "/proc/self/fd/" + std::to_string(gFileDescriptor);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (ftruncate(gFileDescriptor, 0) != 0) return 0;
    if (size > 0 && pwrite(gFileDescriptor, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    if (!PLoadMIDI(nullptr, gPath.c_str(), true, true)) return 0;
    CKaraokeModel model;
    SetLyricOptions(1);
    ApplyLyricsSettings(model);
    SetLyricOptions(0);
    ApplyLyricsSettings(model);
    SetLyricOptions(1);
    return 0;
}
