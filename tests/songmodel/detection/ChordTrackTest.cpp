// Whole detection runs: songs in, chord texts out.

#include "DetectionSong.h"

#include "songmodel/ChordDetection.h"
#include "songmodel/ChordEvent.h"

namespace {

constexpr int C = 0, D = 2, E = 4, F = 5, G = 7, A = 9, B = 11;

using Chords = std::vector<DetectedChord>;

TEST_F(DetectionTest, BassAndPianoGiveOneChordPerBar)
{
    SongBuilder song;
    WriteProgression(song, {Major(C), Major(F), Major(G), Major(C)});
    song.build();
    const Chords expected{{Bar(1), "C"}, {Bar(2), "F"}, {Bar(3), "G"}, {Bar(4), "C"}};
    EXPECT_EQ(Detect(4, true), expected);  // the automatic choice settles on one per bar
    EXPECT_EQ(Detect(1), expected);
}

TEST_F(DetectionTest, ResolutionSetsChordsPerBar)
{
    // Two chords in every bar.
    SongBuilder song;
    const int roots[4][2] = {{C, G}, {F, C}, {G, D}, {C, G}};
    std::vector<ProgressionChord> chords;
    Chords twoPerBar, onePerBar;
    const char* const names[12] = {"C", "", "D", "", "E", "F", "", "G", "", "A", "", "B"};
    for (int bar = 0; bar < 4; ++bar) {
        for (int half = 0; half < 2; ++half) {
            const int root = roots[bar][half];
            chords.push_back(Major(root, kTicksPerWhole / 2));
            const DetectedChord chord{Bar(bar + 1) + half * kTicksPerWhole / 2, names[root]};
            twoPerBar.push_back(chord);
            if (half == 0) onePerBar.push_back(chord);
        }
    }
    WriteProgression(song, chords);
    song.build();
    EXPECT_EQ(Detect(2), twoPerBar);
    EXPECT_EQ(Detect(4), twoPerBar);  // points that keep one chord merge
    EXPECT_EQ(Detect(1), onePerBar);
}

TEST_F(DetectionTest, SixEightIsGriddedInEighths)
{
    // C for two eighths, then G: only an eighth-note grid finds the change
    // on the third eighth, whatever the resolution asks for.
    SongBuilder song;
    song.timeSignature(kSongStartTick, 6, 8);
    const int roots[4][2] = {{C, G}, {F, C}, {G, D}, {C, G}};
    const char* names[4][2] = {{"C", "G"}, {"F", "C"}, {"G", "D"}, {"C", "G"}};
    std::vector<ProgressionChord> chords;
    Chords expected, single;
    for (int bar = 0; bar < 4; ++bar) {
        chords.push_back(Major(roots[bar][0], 192));
        chords.push_back(Major(roots[bar][1], 384));
        expected.push_back({kSongStartTick + bar * 576, names[bar][0]});
        expected.push_back({kSongStartTick + bar * 576 + 192, names[bar][1]});
        single.push_back({kSongStartTick + bar * 576, names[bar][0]});
    }
    WriteProgression(song, chords);
    song.build();
    EXPECT_EQ(Detect(2), expected);
    EXPECT_EQ(Detect(1), single);  // one chord per bar still holds in 6/8
}

TEST_F(DetectionTest, BarThatNeverLeavesOneTriadCollapsesToOneChord)
{
    // Over the root in the bass, two notes of the triad on every beat, never
    // one set inside another: one chord per bar all the same (C, F, then C
    // again in the last bar, which is left as it is).
    SongBuilder song;
    const int beats[4][2] = {{64, 72}, {67, 72}, {64, 67}, {67, 72}};
    for (int bar = 1; bar <= 3; ++bar) {
        const int up = bar == 2 ? 5 : 0;
        song.note(2, Bar(bar), 383, 1, 36 + up, 100).note(2, Bar(bar) + 384, 383, 1, 48 + up, 100);
        for (int beat = 0; beat < 4; ++beat) {
            for (int pitch : beats[beat]) song.note(1, Bar(bar) + beat * 192, 190, 0, pitch + up, 90);
        }
    }
    song.program(2, kSongStartTick, 1, 33);
    song.build();
    const Chords chords = Detect(4);
    int inBar[4] = {};
    for (const DetectedChord& c : chords) inBar[(c.tick - kSongStartTick) / kTicksPerWhole + 1]++;
    EXPECT_EQ(inBar[1], 1);
    EXPECT_EQ(inBar[2], 1);
    EXPECT_GT(inBar[3], 1);
}

TEST_F(DetectionTest, WithoutBassChordsAreGuessedFromTheHarmony)
{
    SongBuilder song;
    WriteProgression(song, {Major(C), Minor(A), Major(F), Major(G)}, false);
    song.build();
    EXPECT_EQ(Detect(1), (Chords{{Bar(1), "C"}, {Bar(2), "Am"}, {Bar(3), "F"}, {Bar(4), "G"}}));
}

TEST_F(DetectionTest, OnlyDrumsOrExcludedProgramsGiveNoChords)
{
    SongBuilder song;
    for (int bar = 1; bar <= 4; ++bar) {
        for (int n : {36, 38, 42}) song.note(1, Bar(bar), 192, 9, n, 100);
    }
    song.build();
    EXPECT_TRUE(Detect(1).empty());

    // Timpani (47) and a sound effect (112) say nothing of the harmony.
    for (int program : {47, 112}) {
        SongBuilder effects;
        WriteProgression(effects, {Major(C), Major(F), Major(G), Major(C)}, true, program, program);
        effects.build();
        EXPECT_TRUE(Detect(1).empty()) << program;
    }
}

TEST_F(DetectionTest, FirstInversionsAsTheHabitLoseTheirBass)
{
    // Every chord over its third: shown as the plain chord.
    SongBuilder song;
    WriteProgression(song, {Over(Major(C), E), Over(Major(F), A), Over(Major(G), B), Over(Major(C), E)});
    song.build();
    EXPECT_EQ(Detect(1), (Chords{{Bar(1), "C"}, {Bar(2), "F"}, {Bar(3), "G"}, {Bar(4), "C"}}));
}

TEST_F(DetectionTest, SongKeyChoosesTheSpelling)
{
    struct Case {
        const char* name;
        std::vector<ProgressionChord> bars;  // repeated to 16 bars
        MusicKey key;
        std::vector<std::string> texts;      // of the first four bars
    };
    const Case cases[] = {
        {"G major", {Major(G), Over(Major(D), 6), Minor(E), Major(C)}, {1, 0}, {"G", "D/F#", "Em", "C"}},
        {"E major", {Major(E), Minor(8), Major(A), Major(B)}, {4, 0}, {"E", "G#m", "A", "B"}},
        {"A minor", {Minor(A), Major(E), Minor(A), Minor(D)}, {0, 1}, {"Am", "E", "Am", "Dm"}},
    };
    for (const Case& c : cases) {
        SongBuilder song;
        std::vector<ProgressionChord> bars;
        for (int i = 0; i < 4; ++i) bars.insert(bars.end(), c.bars.begin(), c.bars.end());
        WriteProgression(song, bars);
        song.build();
        analyser_.SetResolution(1);
        analyser_.SetAutomaticResolution(false);
        KaraokeChordList list;
        DetectChords(analyser_, list);
        ASSERT_EQ(list.size(), 16u) << c.name;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i]->text, c.texts[i % 4]) << c.name << " bar " << i + 1;
            EXPECT_EQ(list[i]->key, c.key) << c.name << " bar " << i + 1;
        }
    }
}

TEST_F(DetectionTest, ShortSongStaysInCMajor)
{
    // Seven bars in E: too short for a key window.
    SongBuilder song;
    WriteProgression(song, {Major(E), Minor(8), Major(A), Major(B), Major(E), Minor(8), Major(E)});
    song.build();
    analyser_.SetResolution(1);
    KaraokeChordList list;
    DetectChords(analyser_, list);
    ASSERT_FALSE(list.empty());
    for (const auto& chord : list) EXPECT_EQ(chord->key, (MusicKey{0, 0})) << chord->text;
    EXPECT_EQ(list[1]->text, "Abm");
}

TEST_F(DetectionTest, FileKeySignaturesThatChangeAreUsed)
{
    // G major, then E flat major from bar 5: the chord on pitch class 8 is
    // G# in the first half and Ab in the second.
    SongBuilder song;
    song.keySignature(kSongStartTick, 1, false).keySignature(Bar(5), -3, false);
    WriteProgression(song, {Major(G), Major(8), Major(D), Major(G), Major(3), Major(8), Major(10), Major(3)});
    song.build();
    analyser_.SetResolution(1);
    KaraokeChordList list;
    DetectChords(analyser_, list);
    std::vector<std::string> texts;
    for (const auto& chord : list) texts.push_back(chord->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"G", "G#", "D", "G", "Eb", "Ab", "Bb", "Eb"}));
    EXPECT_EQ(list.front()->key, (MusicKey{1, 0}));
    EXPECT_EQ(list.back()->key, (MusicKey{-3, 0}));
}

TEST_F(DetectionTest, KeyChangeFoundFromTheChords)
{
    // Eight bars in C, then sixteen in E: 8-bar windows find E, and stepping
    // back bar by bar settles the change within a few bars of bar 9.
    SongBuilder song;
    std::vector<ProgressionChord> bars{Major(C), Major(F), Major(G), Major(C), Major(F), Major(C), Major(G), Major(C)};
    for (int i = 0; i < 4; ++i) bars.insert(bars.end(), {Major(E), Minor(8), Major(A), Major(B)});
    WriteProgression(song, bars);
    song.build();
    analyser_.SetResolution(1);
    KaraokeChordList list;
    DetectChords(analyser_, list);
    ASSERT_EQ(list.size(), 24u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(list[i]->key, (MusicKey{0, 0})) << "bar " << i + 1;
    for (size_t i = 13; i < 24; ++i) EXPECT_EQ(list[i]->key, (MusicKey{4, 0})) << "bar " << i + 1;
    EXPECT_EQ(list[13]->text, "G#m");
    EXPECT_EQ(list[9]->text, "Abm");  // still spelled in the old key
}

TEST_F(DetectionTest, PianoAloneIsSplitIntoBassAndHarmony)
{
    // Left hand: root on beats 1 and 3 (octave 1), an octave up on 2 and 4;
    // right hand: the chord on beats 1 and 3 from G below middle C up.
    SongBuilder song;
    const std::vector<std::pair<int, std::vector<int>>> bars{
        {C, {55, 60, 64}}, {F, {57, 60, 65}}, {G, {55, 59, 62}}, {C, {55, 60, 64}}};
    int32_t tick = kSongStartTick;
    for (const auto& [root, chord] : bars) {
        for (int beat = 0; beat < 4; ++beat) {
            const int32_t at = tick + beat * 192;
            song.note(1, at, 191, 0, (beat % 2 ? 36 : 24) + root, 90);
            if (beat % 2 == 0) {
                for (int pitch : chord) song.note(1, at, 383, 0, pitch, 80);
            }
        }
        tick += kTicksPerWhole;
    }
    song.build();
    EXPECT_EQ(Detect(1), (Chords{{Bar(1), "C"}, {Bar(2), "F"}, {Bar(3), "G"}, {Bar(4), "C"}}));
}

}  // namespace
