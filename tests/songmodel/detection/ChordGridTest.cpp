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
    // One held note gives the song four bars for the chords below to stand in.
    song.note(1, Bar(1), 4 * kTicksPerWhole - 1, 0, 60, 90);
    song.build();
    struct Case {
        const char* name;
        Chords in, out;
    };
    // A repeat is dropped when the next chord lies in another bar or there is none. In the first
    // row the second C stays because G follows in the same bar, at 384; in the third row the C on
    // bar 2 goes because G only comes on bar 3.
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
        // The list holds pointers, so tick and text are copied out to compare contents instead of
        // addresses.
        for (const auto& e : list) out.push_back({e->tick, e->text});
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST_F(DetectionTest, OneBarOfChordsKeepsTheChosenResolution)
{
    // No bar is followed by another with chords, so no change count is
    // recorded: the resolution stays as the user set it.
    SongBuilder song;
    // Two halves of 384 ticks. Up to four chords a bar are allowed, but beats 1 and 2 both hold C
    // and beats 3 and 4 both hold G, so two are left.
    WriteProgression(song, {Major(0, 384), Major(7, 384)});
    song.build();
    EXPECT_EQ(Detect(4, true), (Chords{{Bar(1), "C"}, {Bar(1) + 384, "G"}}));
}

TEST_F(DetectionTest, KeyMapAnswersForEveryTick)
{
    ChordGenerator generator;
    // An empty map answers C major.
    EXPECT_EQ(KeyAtTickInMap(generator, 5000), (MusicKey{0, 0}));
    generator.keyMap[4000] = {2, 0};
    generator.keyMap[6000] = {-1, 1};
    EXPECT_EQ(KeyAtTickInMap(generator, 3072), (MusicKey{2, 0}));  // before the first: the first
    EXPECT_EQ(KeyAtTickInMap(generator, 4000), (MusicKey{2, 0}));
    // An entry holds up to the tick before the next one: 5999 still belongs to 4000, while 6000
    // takes its own entry.
    EXPECT_EQ(KeyAtTickInMap(generator, 5999), (MusicKey{2, 0}));
    EXPECT_EQ(KeyAtTickInMap(generator, 6000), (MusicKey{-1, 1}));
}

TEST_F(DetectionTest, KeyDetectionSettlesOnAnyGrid)
{
    // Random chords over 40 bars: every run ends, with keys on bar starts.
    SongBuilder song;
    song.note(1, Bar(1), 40 * kTicksPerWhole - 1, 0, 60, 90);
    song.build();
    // The fixed seed makes a failing run repeatable. The engine is shared by all 200 runs, so each
    // run goes on with new numbers instead of the same grid.
    std::mt19937 random(11);
    for (int run = 0; run < 200; ++run) {
        ChordGenerator generator;
        for (int bar = 1; bar <= 40; ++bar) {
            for (int beat = 0; beat < 4; ++beat) {
                ChordGridEntry e;
                e.tick = Bar(bar) + beat * 192;
                // Has to agree with the tick, as the entry carries its place in the song both
                // ways.
                e.bar = bar;
                e.root = uint8_t(random() % 12);
                // Draws may coincide, so a set holds one to three notes and need not contain the
                // root.
                for (int n = 0; n < 3; ++n) e.set.insert(int(random() % 12));
                generator.grid.push_back(e);
            }
        }
        DetectKeys(generator);
        // With an empty map the loop below would check nothing and pass.
        ASSERT_FALSE(generator.keyMap.empty());
        for (const auto& [tick, key] : generator.keyMap) {
            // Rounding down to the bar start changes nothing only if the tick is already on one.
            EXPECT_EQ(BarStartTick(tick), tick) << "run " << run;
            EXPECT_GE(key.sharps, -6);
            EXPECT_LE(key.sharps, 6);
        }
    }
}

}  // namespace

namespace {

// A bar of grid entries, each named by its root's letter.
std::vector<BarChord> BarOf(std::initializer_list<std::pair<int, PitchClassSet>> entries)
{
    // Entries stand one beat (192 ticks) apart, so four fill the bar. The text is the root's
    // number, so C and C over G carry different texts, "0" and "7", although their sets are equal.
    std::vector<BarChord> bar;
    int32_t tick = Bar(1);
    for (const auto& [root, set] : entries) {
        ChordGridEntry e;
        e.tick = tick;
        e.root = uint8_t(root);
        e.set = set;
        e.bar = 1;
        bar.push_back({e, std::make_shared<CKaraokeChordEvent>(std::to_string(root), tick, MusicKey{}, false)});
        tick += 192;
    }
    return bar;
}

// Offsets from the bar start show which entries survived: {0, 384} means the first and third
// beats.
std::vector<int32_t> TicksOf(const std::vector<BarChord>& bar)
{
    std::vector<int32_t> ticks;
    for (const BarChord& c : bar) ticks.push_back(c.entry.tick - Bar(1));
    return ticks;
}

TEST_F(DetectionTest, BarChordsThinnedByWhatTheirEntriesHold)
{
    SongBuilder song;
    song.note(1, Bar(1), kTicksPerWhole - 1, 0, 60, 90);
    song.build();
    // cNoFifth lies wholly inside c, which the nested rows need; g shares only the 7 with c.
    const PitchClassSet c{0, 4, 7}, g{7, 11, 2}, cNoFifth{0, 4};
    struct Case {
        const char* name;
        int resolution;
        bool overBassPattern;
        PitchClassSet bassPattern;
        std::vector<BarChord> bar;
        std::vector<int32_t> kept;
    };
    // In the nested row {0, 4} is inside {0, 4, 7}, so the entry at 192 goes and G at 384 stays.
    // In the pattern rows bass 7 belongs to {0, 7} and its chord is unchanged, so it goes, while
    // the return to 0 stays because the set is now G. A bass off the pattern stays only if it
    // brings another triad: 4 with {0, 4} goes, 5 with {5, 9, 0} stays.
    const Case cases[] = {
        {"one chord per bar", 1, false, {}, BarOf({{0, c}, {7, g}}), {0}},
        {"C then G stays", 4, false, {}, BarOf({{0, c}, {7, g}}), {0, 192}},
        {"C then C over G: the same chord", 4, false, {}, BarOf({{0, c}, {7, c}}), {0}},
        {"C, C/E, C/G: the walk of the triad keeps two", 4, false, {}, BarOf({{0, c}, {4, c}, {7, c}}), {0, 192}},
        {"nested pairs: the filled-in chord goes", 4, false, {}, BarOf({{0, cNoFifth}, {2, c}, {5, g}}), {0, 384}},
        {"bass walks its pattern under one chord", 4, true, {0, 7}, BarOf({{0, c}, {7, c}, {0, g}}), {0, 384}},
        {"plain triad notes off the pattern: one chord", 4, true, {0, 7}, BarOf({{0, c}, {4, cNoFifth}}), {0}},
        {"a second triad off the pattern stays", 4, true, {0, 7}, BarOf({{0, c}, {5, {5, 9, 0}}}), {0, 192}},
    };
    for (const Case& k : cases) {
        ChordGenerator generator;
        generator.SetResolution(k.resolution);
        generator.bassPattern = k.bassPattern;
        // Refining edits the bar in place and the table is const, so it works on a copy.
        std::vector<BarChord> bar = k.bar;
        if (k.overBassPattern) RefineBarChordsOverBassPattern(generator, bar);
        else RefineBarChords(generator, bar);
        EXPECT_EQ(TicksOf(bar), k.kept) << k.name;
    }
}

}  // namespace
