/*
 * Writes each lyric line and its chord on the same bar tick, in two tracks that run side by side.
 * The lyrics go first, which makes them track 0 of the loaded song.
 */
#include "support/karaokeviews/ViewSong.h"

#include "support/karaoke/KaraokeFiles.h"

#include <string>

namespace karaoke {

smf::FileBuilder ViewSong()
{
    TimedTrack lyrics, chords;
    const uint8_t roots[] = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37};  // C D E F G A B, natural
    for (uint32_t i = 0; i < uint32_t(kViewSongLines); ++i) {
        uint32_t bar = kBar * (i + 1);
        lyrics.Lyric(bar, "Sing ").Lyric(bar + kBeat, "line ");
        lyrics.Lyric(bar + 2 * kBeat, std::to_string(i + 1) + " ").Lyric(bar + 3 * kBeat, "now\r");
        // Seven roots repeat over the lines: i = 7, at file tick 6144, is C again.
        chords.MetaBytes(bar, 0x7F, XFChord(roots[i % 7], 0x00));
    }
    return Song(ConductorTrack(), {lyrics.End(), chords.End()});
}

} // namespace karaoke
