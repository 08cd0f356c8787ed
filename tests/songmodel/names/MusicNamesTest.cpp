/*
 * Checks the names given to pitch classes, keys, drum notes and drum kits, and the arithmetic on
 * fifths and semitones behind the spelling. Pitch classes count semitones from C as 0 to B as 11,
 * and a key is its number of sharps, negative for flats. The spelling tests set the global options
 * through NamingOptions before they call, while the other tests call their helpers directly.
 */
#include "NamingOptions.h"
#include "songmodel/MusicNames.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The pitch class is the one before transposition, and the semitones move both the note and the
// tonic. Pitch class 10 in C major up 1 becomes 11 in D flat major, which is spelled "Cb", or "B"
// once simplified.
TEST(SpellNote, NamesPitchClassesInTheKeyOfTheTransposedTonic)
{
    struct Case {
        int sharps, pitchClass, semitones, germanH, preferFlats, simplify;
        const char* expected;
    } cases[] = {
        {0, 10, 0, 0, 1, 1, "Bb"},  {0, 6, 0, 0, 1, 1, "F#"},  {0, 3, 0, 0, 1, 1, "Eb"},
        {0, 11, 0, 0, 1, 1, "B"},   {0, 11, 0, 1, 1, 1, "H"},  {-1, 6, 0, 0, 1, 1, "F#"},
        {4, 5, 0, 0, 1, 0, "E#"},   {4, 5, 0, 0, 1, 1, "F"},   {5, 0, 0, 0, 1, 0, "B#"},
        {5, 0, 0, 0, 1, 1, "C"},    {-6, 11, 0, 0, 1, 0, "Cb"}, {-6, 11, 0, 0, 1, 1, "B"},
        {-6, 11, 0, 1, 1, 1, "H"},  {6, 5, 0, 0, 0, 0, "E#"},  {6, 5, 0, 0, 1, 0, "F"},   // the tritone key: sharps or flats
        {-7, 6, 0, 0, 1, 1, "F#"},  // seven flats spell like B major
        {0, 0, 2, 0, 1, 1, "D"},    {0, 6, 2, 0, 1, 1, "G#"},  {0, 10, 1, 0, 1, 0, "Cb"}, // Bb up into D flat
        {0, 10, 1, 0, 1, 1, "B"},   {3, 1, -12, 0, 1, 1, "C#"},
    };
    for (const auto& c : cases) {
        NamingOptions options(c.germanH, 0, 1, c.preferFlats, c.simplify);
        EXPECT_EQ(SpellNote(MusicKey{int8_t(c.sharps), 0}, c.pitchClass, c.semitones), c.expected)
            << "sharps " << c.sharps << " pc " << c.pitchClass << " +" << c.semitones;
    }
}

TEST(MusicNames, KeyAndFifthHelpers)
{
    // A fifth is 7 semitones, so the tonic is 7 times the sharps modulo 12: -7 gives -49, which
    // wraps to 11.
    EXPECT_EQ(TonicOfKey(1), 7);
    EXPECT_EQ(TonicOfKey(-1), 5);
    EXPECT_EQ(TonicOfKey(-7), 11);
    EXPECT_EQ(FifthsOfPitchClass(7, true), 1);
    EXPECT_EQ(FifthsOfPitchClass(5, true), -1);
    // Pitch class 6 lies as far from C by flats as by sharps, so the flag decides between -6 and
    // 6.
    EXPECT_EQ(FifthsOfPitchClass(6, true), -6);
    EXPECT_EQ(FifthsOfPitchClass(6, false), 6);
    EXPECT_EQ(FifthsOfPitchClass(-1, true), 5);  // B: five sharps

    EXPECT_EQ(NoteNamePitchClass("Cb"), 11);
    EXPECT_EQ(NoteNamePitchClass("B#"), 0);
    EXPECT_EQ(NoteNamePitchClass("H"), 11);
    // Unknown and empty names give 0, the same as C, so the result alone does not tell them apart.
    EXPECT_EQ(NoteNamePitchClass("X"), 0);
    EXPECT_EQ(NoteNamePitchClass(""), 0);
    // The interval is counted upwards from the first name to the second: A is 9 and C is 0, and 0
    // - 9 wraps to 3.
    EXPECT_EQ(NoteNameInterval("A", "C"), 3);
    EXPECT_EQ(NoteNameInterval("C", "A"), 9);
    EXPECT_STREQ(NoteLetters(true), "ABCDEFGH");
    EXPECT_STREQ(NoteLetters(false), "ABCDEFG");
}

TEST(MusicNames, PitchClassNameFollowsFlatsAndGermanH)
{
    NamingOptions plain(0, 0, 1, 1, 1);
    EXPECT_EQ(PitchClassName(6, true), "Gb");
    EXPECT_EQ(PitchClassName(6, false), "F#");
    EXPECT_EQ(PitchClassName(11, true), "B");
    // Negative pitch classes wrap, so -2 is 10.
    EXPECT_EQ(PitchClassName(-2, true), "Bb");
    // This object overwrites the globals set by the one above while both are alive. Both
    // destructors write the same defaults, so the order in which they run does not matter.
    NamingOptions german(1, 0, 1, 1, 1);
    EXPECT_EQ(PitchClassName(11, false), "H");
    EXPECT_EQ(PitchClassName(10, false), "A#");
}

TEST(KeySignatureName, NamesEverySignatureAndClampsTheRest)
{
    struct Case {
        int sharps, minor;
        const char* expected;
    } cases[] = {
        {0, 0, "C"},   {1, 0, "G"},   {7, 0, "C#"},  {-1, 0, "F"},  {-7, 0, "Cb"}, {0, 1, "Am"},
        {7, 1, "A#m"}, {-3, 1, "Cm"}, {-7, 1, "Abm"}, {9, 0, "C#"}, {-12, 1, "Abm"},
        {2, 2, "D"},   // only a minor flag of exactly 1 means minor
    };
    for (const auto& c : cases) EXPECT_STREQ(KeySignatureName(c.sharps, c.minor), c.expected) << c.sharps << "/" << c.minor;
}

// Named notes run from 35 to 81, so 34 and 82 test the first values outside each end.
TEST(DrumNames, NotesAndKitsOfTheDrumMap)
{
    EXPECT_STREQ(DrumNoteName(34), "Undefined");
    EXPECT_STREQ(DrumNoteName(35), "Acoustic Bass Drum");
    EXPECT_STREQ(DrumNoteName(42), "Closed Hi Hat");
    EXPECT_STREQ(DrumNoteName(81), "Open Triangle");
    EXPECT_STREQ(DrumNoteName(82), "Undefined");
    EXPECT_STREQ(DrumNoteName(-1), "Undefined");

    // The position in this array is the expected kit index.
    const int programs[] = {0, 8, 16, 24, 25, 32, 40, 48, 56, 127};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(DrumKitIndexOfProgram(programs[i]), i);
    // A program without a kit gives -1, but an index out of range gives 0, which is also the
    // program of kit 0.
    EXPECT_EQ(DrumKitIndexOfProgram(1), -1);
    EXPECT_EQ(DrumKitProgramOfIndex(4), 25);
    EXPECT_EQ(DrumKitProgramOfIndex(9), 127);
    EXPECT_EQ(DrumKitProgramOfIndex(0), 0);
    EXPECT_EQ(DrumKitProgramOfIndex(10), 0);
}

TEST(MusicNames, BlankStrings)
{
    EXPECT_TRUE(IsBlankString(""));
    EXPECT_TRUE(IsBlankString(" \t\r\n"));
    EXPECT_FALSE(IsBlankString(" a "));
    // A byte above 0x7F is negative where char is signed, and it still must not count as blank.
    EXPECT_FALSE(IsBlankString("\xE9"));
}

} // namespace
