/*
 * Shows the loaded song's names and text cells in a chosen character set, and saves the song back
 * to a file. A set is first resolved to an index, which then opens one converter used for the song
 * name, track names and text cells alike. Printing and saving both work on the song already
 * loaded.
 */
#include "SongTexts.h"

#include "songmodel/EventChain.h"
#include "songmodel/MidiFileWriter.h"
#include "songmodel/SongStore.h"
#include "songmodel/TextEncoding.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

namespace {

constexpr int32_t kTextBuffer = 4096;

}  // namespace

std::optional<int> ParseCharacterSet(const std::string& text)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so it must be zero
    // beforehand.
    errno = 0;
    long index = std::strtol(text.c_str(), &end, 10);
    // Empty text needs its own test, since strtol would leave end at the terminator and return 0.
    // A whole number outside the range, such as -1, is refused without being tried as a name.
    if (!text.empty() && *end == 0 && errno == 0) {
        if (index >= 0 && index < ORVLang::kCount) return int(index);
        return std::nullopt;
    }
    for (int i = 0; i < ORVLang::kCount; ++i)
        if (strcasecmp(text.c_str(), ORVLang::kIconvNames[i]) == 0 || strcasecmp(text.c_str(), ORVLang::kDisplayNames[i]) == 0)
            return i;
    return std::nullopt;
}

void PrintSongTexts(FILE* out, int characterSet)
{
    ORVConvertToUTF8 convert(kTextBuffer);
    convert.Open(characterSet);
    std::fprintf(out, "texts as %s\n", ORVLang::DisplayName(characterSet));
    const SongSlot& slot = gSongStore->slots[0];
    std::fprintf(out, "song name \"%s\"\n", convert.Convert(slot.name));
    for (int t = 0; t < kTracksPerSlot; ++t) {
        const TrackHeader& track = slot.tracks[t];
        if (!track.inUse) continue;
        std::fprintf(out, "track %d name \"%s\"\n", t, convert.Convert(track.name));
        for (EventCell* cell = track.first; cell && !IsEndCell(cell); cell = NextEvent(cell))
            if (cell->status == kStatusText)
                std::fprintf(out, "  %d kind %d \"%s\"\n", cell->tick, cell->aux, convert.Convert(ReadEventText(cell)));
    }
}

bool ResaveSong(FILE* out, const std::string& path)
{
    const bool saved = PSaveMIDI(nullptr, path.c_str(), 0);
    std::fprintf(out, "resave %s %s\n", path.c_str(), saved ? "written" : "failed (nothing to write, or the file could not be replaced)");
    return saved;
}
