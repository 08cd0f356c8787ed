#include "songmodel/ChordAnalyser.h"
#include "songmodel/ChordRecognition.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {

constexpr MusicKey kCMajor{0, 0};
constexpr MusicKey kAMinor{0, 1};

// Sets gSimpleChordNames through the analyser, the one writer, and puts the
// default back afterwards.
class SimpleNames {
public:
    explicit SimpleNames(bool on) { mAnalyser.SetSimpleChordNames(on); }
    ~SimpleNames() { mAnalyser.SetSimpleChordNames(true); }

private:
    ChordAnalyser mAnalyser;
};

struct Case {
    const char* what;
    uint8_t root;
    PitchClassSet set;
    MusicKey key;
    bool simple;
    const char* expected;
};

class RecognizeChordTable : public ::testing::TestWithParam<Case> {};

TEST_P(RecognizeChordTable, NamesTheSet)
{
    const Case& c = GetParam();
    SimpleNames names(c.simple);
    InitChordSets();
    EXPECT_EQ(RecognizeChord(c.root, c.set, c.key), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Chords, RecognizeChordTable,
    ::testing::Values(
        Case{"C major triad", 0, {0, 4, 7}, kCMajor, true, ""},
        Case{"C minor triad", 0, {0, 3, 7}, kCMajor, true, "m"},
        Case{"root alone", 0, {0}, kCMajor, true, "!"},
        Case{"root added to an empty set", 5, {}, kCMajor, false, "!"},
        Case{"E under C-E-G: first inversion", 4, {4, 7, 0}, kCMajor, true, "//4"},
        Case{"G under C-E-G: second inversion", 7, {7, 0, 4}, kCMajor, true, "//7"},
        Case{"C13", 0, {0, 4, 7, 10, 2, 9}, kCMajor, false, "13"},
        Case{"C13 named simply", 0, {0, 4, 7, 10, 2, 9}, kCMajor, true, "7"},
        Case{"Cmaj7", 0, {0, 4, 7, 11}, kCMajor, false, "maj7"},
        Case{"Cmaj7 named simply", 0, {0, 4, 7, 11}, kCMajor, true, ""},
        Case{"G7", 7, {7, 11, 2, 5}, kCMajor, false, "7"},
        Case{"Dm7", 2, {2, 5, 9, 0}, kCMajor, false, "m7"},
        Case{"Dm7 named simply", 2, {2, 5, 9, 0}, kCMajor, true, "m"},
        Case{"Bm7b5", 11, {11, 2, 5, 9}, kCMajor, false, "m7b5"},
        Case{"Cdim7", 0, {0, 3, 6, 9}, kCMajor, false, "dim"},
        Case{"C augmented", 0, {0, 4, 8}, kCMajor, false, "aug"},
        Case{"Csus4", 0, {0, 5, 7}, kCMajor, false, "sus4"},
        Case{"G7sus4", 7, {7, 0, 2, 5}, kCMajor, false, "7sus4"},
        Case{"two notes: key degree gives no type", 3, {3, 0}, kCMajor, true, "//7"},
        Case{"unknown root, C-E-G", kUnknownChordRoot, {0, 4, 7}, kCMajor, true, "^C"},
        Case{"unknown root, two notes", kUnknownChordRoot, {0, 4}, kCMajor, true, "?"},
        Case{"unknown root, A minor triad", kUnknownChordRoot, {9, 0, 4}, kAMinor, true, "^Am"},
        Case{"unknown root, G7", kUnknownChordRoot, {7, 11, 2, 5}, kCMajor, false, "^G7"},
        Case{"unknown root, G7 named simply", kUnknownChordRoot, {7, 11, 2, 5}, kCMajor, true, "^G"}));

TEST(RecognizeChord, TonicGuessFollowsThePreviousSet)
{
    // G with A-C-E over it reads as the tonic chord while the notes carry on
    // from the previous slice, else as Am/G.
    SimpleNames names(false);
    InitChordSets();
    EXPECT_EQ(RecognizeChord(7, {4, 9, 0}, kCMajor), "^C");
    EXPECT_EQ(gPreviousChordSet, (PitchClassSet{0, 4, 9}));

    RecognizeChord(3, {1, 6}, kCMajor);
    EXPECT_EQ(RecognizeChord(7, {4, 9, 0}, kCMajor), "m//10");
}

TEST(RecognizeChord, UnknownRootLeavesTheChordSetsAlone)
{
    InitChordSets();
    RecognizeChord(0, {4, 7}, kCMajor);
    EXPECT_EQ(gCurrentChordSet, (PitchClassSet{4, 7}));
    EXPECT_EQ(gPreviousChordSet, (PitchClassSet{4, 7})) << "the input set, without the root";

    RecognizeChord(kUnknownChordRoot, {1, 5, 8}, kCMajor);
    EXPECT_EQ(gCurrentChordSet, (PitchClassSet{4, 7}));
    EXPECT_EQ(gPreviousChordSet, (PitchClassSet{4, 7}));
}

TEST(ChordAnalyser, IsBuiltWithResolutionFourAndSimpleNames)
{
    SimpleNames names(false);
    ChordAnalyser analyser;
    EXPECT_EQ(gSimpleChordNames, 1);
    EXPECT_EQ(analyser.generator.userResolution, 4);
    EXPECT_EQ(analyser.generator.workingResolution, 4);
    EXPECT_EQ(analyser.generator.automaticResolution, 1);

    analyser.SetResolution(2);
    analyser.SetAutomaticResolution(false);
    analyser.SetSimpleChordNames(false);
    EXPECT_EQ(analyser.generator.userResolution, 2);
    EXPECT_EQ(analyser.generator.workingResolution, 2);
    EXPECT_EQ(analyser.generator.automaticResolution, 0);
    EXPECT_EQ(gSimpleChordNames, 0);
}

// Every answer the recogniser can give, so that the chord track builder can
// always take it apart.
bool IsWellFormed(const std::string& text)
{
    static const std::set<std::string> suffixes = {
        "", "m", "m7", "maj7", "7", "m7b5", "7sus4", "sus4", "7b5", "6/9", "add9", "6", "maj9", "maj7/6",
        "13", "7/6", "9", "9#11", "13#11", "m6", "m6/9", "m9", "m7/4", "m7/6", "m(M9)", "m(M7)", "m/9",
        "7#9", "7b9b5", "7b9", "7aug", "7b9#5", "7#9#5", "aug", "dim"};
    static const std::regex slash(R"(^(|7|m|maj)//([1-9]|10|11)$)");
    static const std::regex guess(R"(^\^[A-H](b|#)?(|m|m7|m\(M7\)|7|maj7)$)");
    if (text == "!" || text == "?") return true;
    if (suffixes.count(text)) return true;
    return std::regex_match(text, slash) || std::regex_match(text, guess);
}

TEST(RecognizeChord, EverySetGivesAWellFormedAnswer)
{
    for (MusicKey key : {MusicKey{0, 0}, MusicKey{-3, 1}, MusicKey{6, 0}}) {
        for (bool simple : {true, false}) {
            SimpleNames names(simple);
            for (int mask = 0; mask < 4096; ++mask) {
                PitchClassSet set = PitchClassSet::FromMask(uint16_t(mask));
                for (int root = 0; root <= 12; ++root) {
                    uint8_t r = root == 12 ? kUnknownChordRoot : uint8_t(root);
                    std::string text = RecognizeChord(r, set, key);
                    ASSERT_TRUE(IsWellFormed(text)) << "root " << root << " mask " << mask << " key "
                                                    << int(key.sharps) << (key.minor ? "m" : "") << ": \"" << text
                                                    << "\"";
                }
            }
        }
    }
}

TEST(PitchClassHelpers, TransposeAndTriadCounts)
{
    EXPECT_EQ(PitchClass(-1), 11);
    EXPECT_EQ(PitchClass(25), 1);
    EXPECT_EQ(TransposePitchClassSet({0, 4, 7}, -1), (PitchClassSet{11, 3, 6}));
    EXPECT_EQ((PitchClassSet{7, 0, 4}).ToVector(), (std::vector<uint8_t>{0, 4, 7}));
    EXPECT_TRUE(ContainsPitchClass({0, 4, 7}, 7, 9));  // 9 + 7 = 4
    EXPECT_FALSE(ContainsPitchClass({0, 4, 7}, 1, 9));
    // C-E-G-A holds the triads C and Am.
    PitchClassSet c6{0, 4, 7, 9};
    EXPECT_EQ(CountTriadRoots(c6, 0), 1);
    EXPECT_EQ(CountTriadRoots(c6, 1), 1);
    EXPECT_EQ(CountTriadRoots(c6, 2), 2);
    EXPECT_EQ(CountTriadRoots({0, 7}, 2), 0);
}

TEST(ScaleTests, MembersMustLieInTheScale)
{
    EXPECT_TRUE(MajorScaleContainsSet({0, 2, 4, 5, 7, 9, 11}, 0, 7));
    EXPECT_FALSE(MajorScaleContainsSet({0, 4, 7, 10}, 0, 4));
    EXPECT_TRUE(MajorScaleContainsSet({0, 4, 7, 10}, 5, 4));
    EXPECT_TRUE(MelodicMinorScaleContainsSet({0, 3, 7, 11}, 0, 4));
    EXPECT_FALSE(MelodicMinorScaleContainsSet({0, 3, 7, 10}, 0, 4));
    EXPECT_TRUE(OctatonicScaleContainsSet({0, 3, 6, 9, 2}, 0, 5));
    EXPECT_FALSE(OctatonicScaleContainsSet({0, 4}, 0, 2));
}

}  // namespace
