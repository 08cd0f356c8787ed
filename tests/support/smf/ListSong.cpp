/*
 * Builds a one-track song whose 300 short notes climb keys 40 to 79 over and over, the same bytes
 * for the same index.
 */
#include "support/smf/ListSong.h"

#include <string>

namespace smf {

Bytes ListSong(int index)
{
    TrackBuilder track;
    track.TrackName(0, "Song number " + std::to_string(index))
        .Tempo(0, 400000 + static_cast<uint32_t>(index) * 37)
        .KeySignature(0, index % 15 - 7, index % 2);
    for (int i = 0; i < 300; ++i) track.NoteOn(0, 0, 40 + i % 40, 100).NoteOff(48, 0, 40 + i % 40);
    track.EndOfTrack();
    return FileBuilder(0, 480).Track(track).Build();
}

} // namespace smf
