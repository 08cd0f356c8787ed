// The chord grid's thinning steps and the key map on their own.

#include "DetectionSong.h"

#include <random>

#include "songmodel/ChordDetection.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/ChordBarRefinement.h"
#include "songmodel/KeyDetection.h"
#include "songmodel/SongTime.h"

namespace {

using Chords = std::vector<DetectedChord>;

TEST_F(DetectionTest, RepeatedChordsGoUnlessTheBarGoesOn)
{
    SongBuilder song;
    song.note(1, Bar(1), 4 * kTicksPerWhole - 1, 0, 60, 90);
    song.build();
    struct Case {
        const char* name;
        Chords in, out;
    };
    const Case cases[] = {
        {"C C G in one bar", {{Bar(1), "C"}, {Bar(1) + 192, "C"}, {Bar(1) + 384, "G"}},
         {{Bar(1), "C"}, {Bar(1) + 192, "C"}, {Bar(1) + 384, "G"}}},
        {"C then C on the next bar, last", {{Bar(1), "C"}, {Bar(2), "C"}}, {{Bar(1), "C"}}},
        {"C then C on the next bar, G after", {{Bar(1), "C"}, {Bar(2), "C"}, {Bar(3), "G"}},
         {{Bar(1), "C"}, {Bar(3), "G"}}},
        {"C C C across bars", {{Bar(1), "C"}, {Bar(2), "C"}, {Bar(3), "C"}}, {{Bar(1), "C"}}},
    };
    for (const Case& c : cases) {
        KaraokeChordList list;
        for (const DetectedChord& d : c.in) list.push_back(std::make_shared<CKaraokeChordEvent>(d.text, d.tick, MusicKey{}, false));
        RemoveRepeatedChords(list);
        Chords out;
        for (const auto& e : list) out.push_back({e->tick, e->text});
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST_F(DetectionTest, OneBarOfChordsKeepsTheChosenResolution)
{
    // No bar is followed by another with chords, so no change count is
    // recorded: the resolution stays as the user set it.
    SongBuilder song;
    WriteProgression(song, {Major(0, 384), Major(7, 384)});
    song.build();
    EXPECT_EQ(Detect(4, true), (Chords{{Bar(1), "C"}, {Bar(1) + 384, "G"}}));
}

TEST_F(DetectionTest, KeyMapAnswersForEveryTick)
{
    ChordGenerator generator;
    EXPECT_EQ(KeyAtTickInMap(generator, 5000), (MusicKey{0, 0}));
    generator.keyMap[4000] = {2, 0};
    generator.keyMap[6000] = {-1, 1};
    EXPECT_EQ(KeyAtTickInMap(generator, 3072), (MusicKey{2, 0}));  // before the first: the first
    EXPECT_EQ(KeyAtTickInMap(generator, 4000), (MusicKey{2, 0}));
    EXPECT_EQ(KeyAtTickInMap(generator, 5999), (MusicKey{2, 0}));
    EXPECT_EQ(KeyAtTickInMap(generator, 6000), (MusicKey{-1, 1}));
}

TEST_F(DetectionTest, KeyDetectionSettlesOnAnyGrid)
{
    // Random chords over 40 bars: every run ends, with keys on bar starts.
    SongBuilder song;
    song.note(1, Bar(1), 40 * kTicksPerWhole - 1, 0, 60, 90);
    song.build();
    std::mt19937 random(11);
    for (int run = 0; run < 200; ++run) {
        ChordGenerator generator;
        for (int bar = 1; bar <= 40; ++bar) {
            for (int beat = 0; beat < 4; ++beat) {
                ChordGridEntry e;
                e.tick = Bar(bar) + beat * 192;
                e.bar = bar;
                e.root = uint8_t(random() % 12);
                for (int n = 0; n < 3; ++n) e.set.insert(int(random() % 12));
                generator.grid.push_back(e);
            }
        }
        DetectKeys(generator);
        ASSERT_FALSE(generator.keyMap.empty());
        for (const auto& [tick, key] : generator.keyMap) {
            EXPECT_EQ(BarStartTick(tick), tick) << "run " << run;
            EXPECT_GE(key.sharps, -6);
            EXPECT_LE(key.sharps, 6);
        }
    }
}

}  // namespace
