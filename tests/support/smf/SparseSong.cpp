/*
 * Generates a format 1 file from a conductor track and three instrument tracks that are filled
 * side by side, one bar per pass. Deltas are relative within each track, so every track must add
 * exactly kBar ticks per bar to stay level with the others. The end-of-track events go in after
 * the loop, just before each track is copied into the file.
 */
#include "SparseSong.h"

namespace smf {

FileBuilder SparseSong(double seconds)
{
    constexpr int kDivision = 480;
    constexpr int kBar = 4 * kDivision;
    constexpr double kSecondsPerBar = 4 * 0.6;  // 100 bpm
    // Only whole bars are made: 10 seconds gives 4.
    const int bars = static_cast<int>(seconds / kSecondsPerBar);
    // I-vi-IV-V in C, as roots over the middle octave.
    constexpr int kRoots[] = {60, 57, 53, 55};
    constexpr int kScale[] = {0, 2, 4, 7, 9, 12, 9, 7};

    FileBuilder file(1, kDivision);
    TrackBuilder conductor;
    conductor.Tempo(0, 600000).EndOfTrack(0);
    file.Track(conductor);

    TrackBuilder melody;
    melody.Program(0, 0, 0);
    TrackBuilder strings;
    strings.Program(0, 1, 48);
    TrackBuilder bass;
    bass.Program(0, 2, 33);
    for (int bar = 0; bar < bars; ++bar) {
        const int root = kRoots[bar % 4];
        for (int beat = 0; beat < 4; ++beat) {
            // Steps of 5 through the eight entries make the line leap: bar 0 plays 72, 84, 76, 79.
            const int key = root + 12 + kScale[(bar * 3 + beat * 5) % 8];
            melody.NoteOn(0, 0, key, 80).NoteOff(kDivision - 20, 0, key).Control(20, 0, 1, 0);
        }
        strings.NoteOn(0, 1, root, 60).NoteOn(0, 1, root + 4, 60).NoteOn(0, 1, root + 7, 60);
        strings.NoteOff(kBar, 1, root).NoteOff(0, 1, root + 4).NoteOff(0, 1, root + 7);
        for (int half = 0; half < 2; ++half) {
            const int key = root - 24 + (half ? 7 : 0);
            bass.NoteOn(0, 2, key, 90).NoteOff(kBar / 2, 2, key);
        }
    }
    for (TrackBuilder* track : {&melody, &strings, &bass}) {
        track->EndOfTrack(0);
        file.Track(*track);
    }
    return file;
}

}  // namespace smf
