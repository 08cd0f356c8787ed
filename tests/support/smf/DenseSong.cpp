/*
 * Fills all 16 channels with two-note chords, one track each after a tempo track, and returns the
 * builder unbuilt.
 */
#include "DenseSong.h"

namespace smf {

FileBuilder DenseSong(double seconds)
{
    FileBuilder file(1, 480);
    TrackBuilder conductor;
    conductor.Tempo(0, 500000).EndOfTrack(0);
    file.Track(conductor);
    // An eighth lasts a quarter of a second at this tempo, so 10 seconds make 40; each takes 230 +
    // 10 = 240 ticks.
    const int eighths = static_cast<int>(seconds * 4);
    for (int channel = 0; channel < 16; ++channel) {
        TrackBuilder track;
        track.Program(0, channel, (channel * 8) % 128);
        const int root = channel == 9 ? 36 : 40 + (channel % 6) * 4;
        for (int i = 0; i < eighths; ++i) {
            const int key = root + (i * 7 + channel) % 12;
            track.NoteOn(0, channel, key, 70).NoteOn(0, channel, key + 4, 70);
            track.NoteOff(230, channel, key).NoteOff(0, channel, key + 4).Control(10, channel, 1, i % 128);
        }
        track.EndOfTrack(0);
        file.Track(track);
    }
    return file;
}

}  // namespace smf
