// Any song detection is given: random notes, signatures, tempos, keys,
// bends, pedals and programs never upset it, and what it gives stays inside
// the song in tick order.

#include "DetectionSong.h"

#include <random>

#include "songmodel/ChordDetection.h"
#include "songmodel/ChordEvent.h"

namespace {

TEST_F(DetectionTest, RandomSongsGiveOrderedChordsInsideTheSong)
{
    // The fixed seed makes the songs repeat from one execution to the next, so the run number in a
    // failure message is enough to find its song again.
    std::mt19937 random(2024);
    // Gives 0 to n - 1, so n must be above zero; pick(2) serves as a coin toss.
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    const std::pair<int, int> signatures[] = {{4, 4}, {3, 4}, {6, 8}, {5, 4}, {7, 8}, {2, 2}, {12, 8}};
    for (int run = 0; run < 150; ++run) {
        SongBuilder song;
        const auto [numerator, denominator] = signatures[pick(7)];
        song.timeSignature(kSongStartTick, numerator, denominator).tempo(kSongStartTick, 4000 + pick(20000));
        if (pick(2)) song.tempo(kSongStartTick + pick(20000), 6000 + pick(12000));
        // Bar counts whole notes, so after a first signature such as 3/4 this change can fall
        // inside a bar.
        if (pick(2)) song.timeSignature(Bar(1 + pick(12)), 3, 4);
        // The sharps run from -7 to 7, the same range the detected keys are held to below.
        for (int k = pick(4); k > 0; --k) song.keySignature(Bar(1 + pick(20)), pick(15) - 7, pick(2));
        const int32_t span = 768 * (1 + pick(30));
        for (int i = pick(400); i > 0; --i) {
            const int track = 1 + pick(4);
            const int channel = pick(16);
            const int32_t tick = kSongStartTick + pick(span);
            switch (pick(12)) {
            // A note-on without its note-off, left hanging unless a later event happens to end it.
            case 0: song.noteOn(track, tick, channel, pick(128), 1 + pick(127)); break;
            case 1: song.pitchBend(track, tick, channel, pick(16384)); break;
            case 2: song.controller(track, tick, channel, 64, pick(128)); break;
            case 3: song.program(track, tick, channel, pick(128)); break;
            case 4:
                // Selects registered parameter 0/0, the bend range, and then sets it to 0 to 127
                // semitones.
                song.controller(track, tick, channel, 101, 0).controller(track, tick, channel, 100, 0);
                song.controller(track, tick, channel, 6, pick(128)).controller(track, tick, channel, 38, 0);
                break;
            // Seven picks in twelve land here. Lengths may be 0, but velocities start at 1, since
            // a note-on with velocity 0 counts as a note-off.
            default: song.note(track, tick, pick(2000), channel, pick(128), 1 + pick(127)); break;
            }
        }
        song.build();
        const int32_t end = DetectionSongEndTick();
        for (int resolution : {1, 2, 4, 8}) {
            // One analyser serves all resolutions and runs, so anything left over from an earlier
            // song would be exposed too.
            analyser_.SetResolution(resolution);
            analyser_.SetAutomaticResolution(pick(2));
            KaraokeChordList list;
            DetectChords(analyser_, list);
            // Starting at the song start makes the first comparison a lower bound for the whole
            // list. Equal ticks pass.
            int32_t previous = kSongStartTick;
            for (const auto& chord : list) {
                EXPECT_GE(chord->tick, previous) << "run " << run;
                EXPECT_LT(chord->tick, end) << "run " << run;
                EXPECT_FALSE(chord->text.empty()) << "run " << run;
                EXPECT_LE(std::abs(chord->key.sharps), 7) << "run " << run;
                previous = chord->tick;
            }
        }
    }
}

}  // namespace
