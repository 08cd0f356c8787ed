#include "songmodel/PostLoadSteps.h"

#include "songmodel/LyricExtraction.h"
#include "songmodel/PostLoadScan.h"

// The one place where the load hands the song on, in this order: the scan of
// the loaded song (first note, channel tables, missing set-up), then the
// karaoke model's rebuild.
void RunPostLoadSteps(const SongChannelScan& scanned, uint64_t otherEventTracks)
{
    AnalyseLoadedSong(scanned);
    ApplyLyricsSettings(otherEventTracks);
}
