/*
 * Feeds pitch class sets to the chord recogniser and its helpers and compares the answers with
 * values worked out by hand. One table goes through RecognizeChord(), the other calls a single
 * suffix family directly, so a failure there points at one family. Notes are numbered in semitones
 * from C = 0, and a root is such a number or kUnknownChordRoot. The naming mode and the current
 * and previous chord sets are globals that outlive a test: SimpleNames holds the mode for a scope,
 * and tests that depend on earlier calls start with InitChordSets().
 */
#include "songmodel/ChordAnalyser.h"
#include "songmodel/ChordRecognition.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {

// The first number counts sharps, with flats negative, and the second is 1 for minor. C major and
// A minor both have 0 sharps, so only the second number tells them apart.
constexpr MusicKey kCMajor{0, 0};
constexpr MusicKey kAMinor{0, 1};

// Sets gSimpleChordNames through the analyser, the one writer, and puts the
// default back afterwards.
class SimpleNames {
public:
    // Building mAnalyser already sets the global to 1, so the wanted mode must be set after it,
    // here in the body. The destructor puts back true rather than the value found on entry, so a
    // guard nested in another one's scope would end the outer mode early.
    explicit SimpleNames(bool on) { mAnalyser.SetSimpleChordNames(on); }
    ~SimpleNames() { mAnalyser.SetSimpleChordNames(true); }

private:
    ChordAnalyser mAnalyser;
};

struct Case {
    const char* what;
    // 0 to 11, or kUnknownChordRoot when the recogniser has to find the root from the set.
    uint8_t root;
    // May leave out the root: root 5 with an empty set is answered as a root alone.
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
    // RecognizeChord() can answer by the set kept from the call before. Without this reset a row's
    // result could depend on the row that ran ahead of it.
    InitChordSets();
    EXPECT_EQ(RecognizeChord(c.root, c.set, c.key), c.expected) << c.what;
}

// In the texts, "!" is a lone root, "?" means no chord was found, and "^" starts a guess that
// names its own root because none was given. "//n" is an inversion, where n is the distance in
// semitones from the chord's root up to the bass: E under C-E-G gives 4 - 0 = 4. Read backwards,
// bass 3 with "//7" means a chord on 3 - 7 = -4, which wraps to 8, so Eb and C are taken as part
// of Ab major.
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

// The families' own answers, written out from their rules: each set holds
// the root, and is chosen so that the rule named fires and no earlier one.
struct FamilyCase {
    const char* what;
    // One signature for all families lets a single table hold them; the key is passed even to
    // those that have no use for it.
    std::string (*family)(PitchClassSet, int, MusicKey);
    PitchClassSet set;
    int root;
    MusicKey key;
    bool simple;
    const char* expected;
};

// The first four wrappers drop the key, as their families judge by the intervals above the root
// alone. The last two pass it on, since there the same intervals can get different names in
// different keys.
std::string Altered(PitchClassSet s, int r, MusicKey) { return AlteredSuffix(s, r); }
std::string Lydian(PitchClassSet s, int r, MusicKey) { return LydianDominantSuffix(s, r); }
std::string MinorMajor(PitchClassSet s, int r, MusicKey) { return MinorMajorSuffix(s, r); }
std::string HalfDiminished(PitchClassSet s, int r, MusicKey) { return HalfDiminishedSuffix(s, r); }
std::string KeyDegree(PitchClassSet s, int r, MusicKey k) { return KeyDegreeChordSuffix(s, r, k); }
std::string Inversion(PitchClassSet s, int r, MusicKey k) { return InversionSuffix(s, r, k); }

class ChordFamilyTable : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(ChordFamilyTable, NamesTheForm)
{
    const FamilyCase& c = GetParam();
    SimpleNames names(c.simple);
    InitChordSets();
    EXPECT_EQ(c.family(c.set, c.root, c.key), c.expected) << c.what;
}

// Intervals above the root: 1 is the flat ninth, 3 the sharp ninth, 4 the third, 6 the flat fifth,
// 8 the augmented fifth and 10 the seventh. When both ninths are present the sharp one gives the
// name. The D7#9 row checks that intervals are taken from the root: {2, 6, 9, 0, 5} less 2 is {0,
// 4, 7, 10, 3}, the set of the first row.
INSTANTIATE_TEST_SUITE_P(
    Altered, ChordFamilyTable,
    ::testing::Values(
        FamilyCase{"third and seventh with the sharp ninth", Altered, {0, 4, 7, 10, 3}, 0, kCMajor, false, "7#9"},
        FamilyCase{"with the flat ninth", Altered, {0, 4, 7, 10, 1}, 0, kCMajor, false, "7b9"},
        FamilyCase{"flat ninth and flat fifth", Altered, {0, 4, 10, 1, 6}, 0, kCMajor, false, "7b9b5"},
        FamilyCase{"sharp ninth before flat ninth", Altered, {0, 4, 7, 10, 1, 3}, 0, kCMajor, false, "7#9"},
        FamilyCase{"simple names, flat ninth", Altered, {0, 4, 10, 1}, 0, kCMajor, true, "7"},
        FamilyCase{"augmented fifth and seventh", Altered, {0, 4, 8, 10}, 0, kCMajor, false, "7aug"},
        FamilyCase{"augmented with the flat ninth", Altered, {0, 4, 8, 10, 1}, 0, kCMajor, false, "7b9#5"},
        FamilyCase{"augmented with the sharp ninth", Altered, {0, 4, 8, 10, 3}, 0, kCMajor, false, "7#9#5"},
        FamilyCase{"augmented with both ninths", Altered, {0, 4, 8, 10, 1, 3}, 0, kCMajor, false, "7#9#5"},
        FamilyCase{"augmented triad", Altered, {0, 4, 8}, 0, kCMajor, false, "aug"},
        FamilyCase{"augmented, simple names", Altered, {0, 4, 8, 10}, 0, kCMajor, true, "7"},
        FamilyCase{"flat fifth but no ninth", Altered, {0, 4, 6, 10}, 0, kCMajor, false, ""},
        FamilyCase{"no third: flat ninth and seventh", Altered, {0, 1, 10}, 0, kCMajor, false, "7b9"},
        FamilyCase{"no third, simple names alike", Altered, {0, 1, 10}, 0, kCMajor, true, "7b9"},
        FamilyCase{"no third with the sharp ninth", Altered, {0, 1, 10, 3}, 0, kCMajor, false, ""},
        FamilyCase{"ninth outside the altered scale", Altered, {0, 4, 8, 10, 2}, 0, kCMajor, false, ""},
        FamilyCase{"plain dominant seventh", Altered, {0, 4, 7, 10}, 0, kCMajor, false, ""},
        FamilyCase{"on another root (D7#9)", Altered, {2, 6, 9, 0, 5}, 2, kCMajor, false, "7#9"}));

// Interval 6 is both the sharp eleventh and the flat fifth, and the other notes decide which name
// it gets. With third, ninth (2) and seventh (10) it is "9#11", and interval 9 on top makes that
// "13#11"; take away either the 2 or the 10 and it becomes "7b5". Under simple names a sounding
// fifth (7) wins, so {0, 4, 6, 7, 10} is just "7".
INSTANTIATE_TEST_SUITE_P(
    LydianDominant, ChordFamilyTable,
    ::testing::Values(
        FamilyCase{"ninth and sharp eleventh", Lydian, {0, 4, 6, 10, 2}, 0, kCMajor, false, "9#11"},
        FamilyCase{"with the thirteenth", Lydian, {0, 4, 6, 10, 2, 9}, 0, kCMajor, false, "13#11"},
        FamilyCase{"sharp eleventh without the ninth", Lydian, {0, 4, 6, 10}, 0, kCMajor, false, "7b5"},
        FamilyCase{"sharp eleventh without the seventh", Lydian, {0, 4, 6, 2}, 0, kCMajor, false, "7b5"},
        FamilyCase{"simple names without the fifth", Lydian, {0, 4, 6, 10}, 0, kCMajor, true, "7b5"},
        FamilyCase{"simple names with the fifth", Lydian, {0, 4, 6, 7, 10}, 0, kCMajor, true, "7"},
        FamilyCase{"fifth kept, extended names", Lydian, {0, 4, 6, 7, 10}, 0, kCMajor, false, "7b5"},
        FamilyCase{"no sharp eleventh, seventh", Lydian, {0, 4, 7, 10}, 0, kCMajor, false, "7"},
        FamilyCase{"no sharp eleventh, no seventh", Lydian, {0, 4, 7, 9}, 0, kCMajor, false, ""},
        FamilyCase{"no third: ninth, sharp eleventh, seventh", Lydian, {0, 6, 10, 2}, 0, kCMajor, false, "9#11"},
        FamilyCase{"no third and no ninth", Lydian, {0, 6, 10}, 0, kCMajor, false, ""},
        FamilyCase{"major seventh is outside the scale", Lydian, {0, 4, 7, 10, 11}, 0, kCMajor, false, ""}));

// The major seventh (11) outranks the sixth (9): with both present, {0, 3, 7, 11, 9, 2} is still
// "m(M9)". The sixth gives the name only when there is no 11, and a ninth then turns "m6" into
// "m/9".
INSTANTIATE_TEST_SUITE_P(
    MinorMajor, ChordFamilyTable,
    ::testing::Values(
        FamilyCase{"minor with the major seventh", MinorMajor, {0, 3, 7, 11}, 0, kCMajor, false, "m(M7)"},
        FamilyCase{"and the ninth", MinorMajor, {0, 3, 7, 11, 2}, 0, kCMajor, false, "m(M9)"},
        FamilyCase{"major seventh, ninth and sixth", MinorMajor, {0, 3, 7, 11, 9, 2}, 0, kCMajor, false, "m(M9)"},
        FamilyCase{"minor sixth", MinorMajor, {0, 3, 7, 9}, 0, kCMajor, false, "m6"},
        FamilyCase{"minor sixth with the ninth", MinorMajor, {0, 3, 7, 9, 2}, 0, kCMajor, false, "m/9"},
        FamilyCase{"plain minor triad", MinorMajor, {0, 3, 7}, 0, kCMajor, false, ""},
        FamilyCase{"simple names", MinorMajor, {0, 3, 7, 11}, 0, kCMajor, true, "m"},
        FamilyCase{"minor seventh is outside the scale", MinorMajor, {0, 3, 7, 10}, 0, kCMajor, false, ""},
        FamilyCase{"no minor third", MinorMajor, {0, 7, 11}, 0, kCMajor, false, ""}));

// The flat fifth is demanded only beside a minor third: {0, 3, 10} is turned down, while {0, 5,
// 10}, with neither note, is accepted. The B row wraps below zero: {11, 2, 5, 9} less 11 is {0,
// -9, -6, -2}, which is {0, 3, 6, 10}.
INSTANTIATE_TEST_SUITE_P(
    HalfDiminished, ChordFamilyTable,
    ::testing::Values(
        FamilyCase{"minor third, flat fifth, seventh", HalfDiminished, {0, 3, 6, 10}, 0, kCMajor, false, "m7b5"},
        FamilyCase{"with the fourth and flat sixth", HalfDiminished, {0, 3, 6, 10, 5, 8}, 0, kCMajor, false,
                   "m7b5"},
        FamilyCase{"minor third without the flat fifth", HalfDiminished, {0, 3, 10}, 0, kCMajor, false, ""},
        FamilyCase{"no minor third", HalfDiminished, {0, 6, 10}, 0, kCMajor, false, "m7b5"},
        FamilyCase{"no third at all", HalfDiminished, {0, 5, 10}, 0, kCMajor, false, "m7b5"},
        FamilyCase{"flat ninth present", HalfDiminished, {0, 3, 6, 10, 1}, 0, kCMajor, false, ""},
        FamilyCase{"diminished seventh is outside the scale", HalfDiminished, {0, 3, 6, 9}, 0, kCMajor, false, ""},
        FamilyCase{"B in C major", HalfDiminished, {11, 2, 5, 9}, 11, kCMajor, false, "m7b5"}));

// Here the root's place in the key fills in what the set leaves open. B-D-F in C major has the
// intervals {0, 3, 6} and no seventh, yet it is named "m7b5"; with only B and D the flat fifth is
// missing too and the answer is "?". The type numbers in the row names say which branch a row is
// meant to reach.
INSTANTIATE_TEST_SUITE_P(
    KeyDegree, ChordFamilyTable,
    ::testing::Values(
        FamilyCase{"type 1: D with a minor seventh in C major", KeyDegree, {2, 5, 9, 0}, 2, kCMajor, false, "m7"},
        FamilyCase{"type 1, simple names", KeyDegree, {2, 5, 9, 0}, 2, kCMajor, true, "m"},
        FamilyCase{"type 1: G minor with its seventh (degree 4)", KeyDegree, {7, 10, 2, 5}, 7, kCMajor, false,
                   "m7"},
        FamilyCase{"type 1: D in A minor", KeyDegree, {2, 5, 9, 0}, 2, kAMinor, false, "m7"},
        FamilyCase{"type 7: G with fourth and seventh", KeyDegree, {7, 0, 2, 5}, 7, kCMajor, false, "7sus4"},
        FamilyCase{"type 7, simple names", KeyDegree, {7, 0, 2, 5}, 7, kCMajor, true, "sus4"},
        FamilyCase{"type 7: C with fourth and seventh (degree 2)", KeyDegree, {0, 5, 7, 10}, 0, kCMajor, false,
                   "7sus4"},
        FamilyCase{"type 9: B with major third and flat fifth", KeyDegree, {11, 3, 5, 9}, 11, kCMajor, false, "7b5"},
        FamilyCase{"type 9, simple names", KeyDegree, {11, 3, 5, 9}, 11, kCMajor, true, "7"},
        FamilyCase{"type 6: B with minor third and flat fifth", KeyDegree, {11, 2, 5}, 11, kCMajor, false, "m7b5"},
        FamilyCase{"type 10: B without the flat fifth", KeyDegree, {11, 2}, 11, kCMajor, false, "?"},
        FamilyCase{"type 5: E7 in A minor", KeyDegree, {4, 8, 11, 2}, 4, kAMinor, false, "7"}));

// The root is the bass note, and the number is bass less chord root, wrapped into 1 to 11: D7 over
// C is 0 - 2 = -2, so 10, and Bm over D is 2 - 11 = -9, so 3. The key can decide between two
// readings of one shape. Intervals {0, 4, 9} are a sixth chord on C or G, the tonic and dominant
// of C major, but on D the same shape is read as Bm over its third.
INSTANTIATE_TEST_SUITE_P(
    Inversion, ChordFamilyTable,
    ::testing::Values(
        FamilyCase{"rule 3: D7 over C", Inversion, {0, 2, 9, 6}, 0, kCMajor, false, "//10"},
        FamilyCase{"rule 4: Bb over C", Inversion, {0, 2, 5, 10}, 0, kCMajor, false, "//2"},
        FamilyCase{"rule 4: Bbmaj7 over C", Inversion, {0, 2, 5, 10, 9}, 0, kCMajor, false, "maj//2"},
        FamilyCase{"rule 4, simple names", Inversion, {0, 2, 5, 10, 9}, 0, kCMajor, true, "//2"},
        FamilyCase{"rule 4 goes on to rule 6 and finds nothing", Inversion, {0, 2, 5, 7, 10}, 0, kCMajor, false, ""},
        FamilyCase{"rule 5: G over C", Inversion, {0, 7, 11, 2}, 0, kCMajor, false, "//5"},
        FamilyCase{"rule 5: Gb over C", Inversion, {0, 1, 6, 10}, 0, kCMajor, false, "//6"},
        FamilyCase{"rule 5: E augmented over C", Inversion, {0, 4, 8, 11}, 0, kCMajor, false, "//8"},
        FamilyCase{"rule 6: F minor over C", Inversion, {0, 5, 8}, 0, kCMajor, false, "m//7"},
        FamilyCase{"rule 6: third, sixth and seventh stop", Inversion, {0, 4, 9, 10}, 0, kCMajor, false, ""},
        FamilyCase{"rule 6: C6 on the tonic", Inversion, {0, 4, 9}, 0, kCMajor, false, "6"},
        FamilyCase{"rule 6: C6 on the tonic, simple names", Inversion, {0, 4, 9}, 0, kCMajor, true, ""},
        FamilyCase{"rule 6: G6 on the dominant", Inversion, {7, 11, 4}, 7, kCMajor, false, "6"},
        FamilyCase{"rule 6: Bm over D", Inversion, {2, 6, 11}, 2, kCMajor, false, "m//3"},
        FamilyCase{"rule 7: Em over D", Inversion, {2, 11, 4, 7}, 2, kCMajor, false, "m//10"},
        FamilyCase{"rule 8: Bb minor over C", Inversion, {0, 1, 5, 10}, 0, kCMajor, false, "m//2"},
        FamilyCase{"rule 9: G minor over C", Inversion, {0, 7, 10, 2}, 0, kCMajor, false, "m//5"},
        FamilyCase{"no rule: C major", Inversion, {0, 4, 7}, 0, kCMajor, false, ""}));

TEST(RecognizeChord, TonicGuessFollowsThePreviousSet)
{
    // G with A-C-E over it reads as the tonic chord while the notes carry on
    // from the previous slice, else as Am/G.
    SimpleNames names(false);
    InitChordSets();
    // The set is passed without the bass G, and the next check shows that it is stored that way
    // too.
    EXPECT_EQ(RecognizeChord(7, {4, 9, 0}, kCMajor), "^C");
    EXPECT_EQ(gPreviousChordSet, (PitchClassSet{0, 4, 9}));

    // Called only for its effect on the globals: {1, 6} shares no note with {0, 4, 9}, so the link
    // to the earlier slice is cut. The same input then reads as Am over G, 7 - 9 = -2, which wraps
    // to 10.
    RecognizeChord(3, {1, 6}, kCMajor);
    EXPECT_EQ(RecognizeChord(7, {4, 9, 0}, kCMajor), "m//10");
}

TEST(RecognizeChord, UnknownRootLeavesTheChordSetsAlone)
{
    InitChordSets();
    RecognizeChord(0, {4, 7}, kCMajor);
    EXPECT_EQ(gCurrentChordSet, (PitchClassSet{4, 7}));
    EXPECT_EQ(gPreviousChordSet, (PitchClassSet{4, 7})) << "the input set, without the root";

    // None of these notes is in {4, 7}, so a write to either global would show up in the checks
    // below.
    RecognizeChord(kUnknownChordRoot, {1, 5, 8}, kCMajor);
    EXPECT_EQ(gCurrentChordSet, (PitchClassSet{4, 7}));
    EXPECT_EQ(gPreviousChordSet, (PitchClassSet{4, 7}));
}

TEST(ChordAnalyser, IsBuiltWithResolutionFourAndSimpleNames)
{
    // Turns the mode off first; otherwise the check for 1 would pass even if the constructor left
    // the global alone. Being declared first, this guard is also destroyed last and undoes the
    // SetSimpleChordNames(false) further down.
    SimpleNames names(false);
    ChordAnalyser analyser;
    EXPECT_EQ(gSimpleChordNames, 1);
    EXPECT_EQ(analyser.generator.userResolution, 4);
    EXPECT_EQ(analyser.generator.workingResolution, 4);
    EXPECT_EQ(analyser.generator.automaticResolution, 1);

    // One call has to move both the user's resolution and the working one.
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
    // Static, because the set and the two patterns would otherwise be built again on each of the
    // several hundred thousand calls from the exhaustive test.
    static const std::set<std::string> suffixes = {
        "", "m", "m7", "maj7", "7", "m7b5", "7sus4", "sus4", "7b5", "6/9", "add9", "6", "maj9", "maj7/6",
        "13", "7/6", "9", "9#11", "13#11", "m6", "m6/9", "m9", "m7/4", "m7/6", "m(M9)", "m(M7)", "m/9",
        "7#9", "7b9b5", "7b9", "7aug", "7b9#5", "7#9#5", "aug", "dim"};
    // 0 is left out since a bass equal to the root is no inversion. The empty first branch lets a
    // plain major chord such as "//4" through.
    static const std::regex slash(R"(^(|7|m|maj)//([1-9]|10|11)$)");
    // A guess has a shorter list of suffixes than a chord with a known root, and no slash part:
    // "^G7" passes, "^G7//4" does not.
    static const std::regex guess(R"(^\^[A-H](b|#)?(|m|m7|m\(M7\)|7|maj7)$)");
    if (text == "!" || text == "?") return true;
    if (suffixes.count(text)) return true;
    return std::regex_match(text, slash) || std::regex_match(text, guess);
}

TEST(RecognizeChord, EverySetGivesAWellFormedAnswer)
{
    // No sharps or flats, a minor key on the flat side, and a major key with six sharps.
    for (MusicKey key : {MusicKey{0, 0}, MusicKey{-3, 1}, MusicKey{6, 0}}) {
        for (bool simple : {true, false}) {
            SimpleNames names(simple);
            // Each of the 12 bits is one pitch class, so 0 to 4095 covers every subset, from the
            // empty set to all twelve notes. InitChordSets() is not called in the loops, so calls
            // also meet the sets left by earlier ones.
            for (int mask = 0; mask < 4096; ++mask) {
                PitchClassSet set = PitchClassSet::FromMask(uint16_t(mask));
                // 12 is no pitch class; the extra round stands for the unknown root.
                for (int root = 0; root <= 12; ++root) {
                    uint8_t r = root == 12 ? kUnknownChordRoot : uint8_t(root);
                    std::string text = RecognizeChord(r, set, key);
                    // ASSERT ends the test at the first bad text; with 3 * 2 * 4096 * 13 = 319488
                    // calls, EXPECT could flood the log. The message gives the input needed to
                    // repeat the call.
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
    // In C++ -1 % 12 is -1, so a plain remainder would not do for negative input.
    EXPECT_EQ(PitchClass(-1), 11);
    EXPECT_EQ(PitchClass(25), 1);
    EXPECT_EQ(TransposePitchClassSet({0, 4, 7}, -1), (PitchClassSet{11, 3, 6}));
    // Members come out in ascending order, however the set was written down.
    EXPECT_EQ((PitchClassSet{7, 0, 4}).ToVector(), (std::vector<uint8_t>{0, 4, 7}));
    EXPECT_TRUE(ContainsPitchClass({0, 4, 7}, 7, 9));  // 9 + 7 = 4
    EXPECT_FALSE(ContainsPitchClass({0, 4, 7}, 1, 9));
    // C-E-G-A holds the triads C and Am.
    PitchClassSet c6{0, 4, 7, 9};
    // 0 and 1 each count one kind of triad and 2 counts both, hence 1, 1 and 2 for this set.
    EXPECT_EQ(CountTriadRoots(c6, 0), 1);
    EXPECT_EQ(CountTriadRoots(c6, 1), 1);
    EXPECT_EQ(CountTriadRoots(c6, 2), 2);
    // A root and a fifth without a third count as no triad.
    EXPECT_EQ(CountTriadRoots({0, 7}, 2), 0);
}

TEST(ScaleTests, MembersMustLieInTheScale)
{
    EXPECT_TRUE(MajorScaleContainsSet({0, 2, 4, 5, 7, 9, 11}, 0, 7));
    // 10 (Bb) is not in C major but is in F major, so moving the root to 5 turns the answer round.
    // The last argument equals the size of the set in all the calls here.
    EXPECT_FALSE(MajorScaleContainsSet({0, 4, 7, 10}, 0, 4));
    EXPECT_TRUE(MajorScaleContainsSet({0, 4, 7, 10}, 5, 4));
    EXPECT_TRUE(MelodicMinorScaleContainsSet({0, 3, 7, 11}, 0, 4));
    EXPECT_FALSE(MelodicMinorScaleContainsSet({0, 3, 7, 10}, 0, 4));
    // The scale starts with a whole step, 0, 2, 3, 5, 6, 8, 9, 11, so 2 belongs to it and 4 does
    // not.
    EXPECT_TRUE(OctatonicScaleContainsSet({0, 3, 6, 9, 2}, 0, 5));
    EXPECT_FALSE(OctatonicScaleContainsSet({0, 4}, 0, 2));
}

}  // namespace
