/*
 * Checks how chord text is recognised, told from lyrics, transposed and respelled, and how XF
 * chord bytes become text. The tests walk tables of inputs and expected results, so a new case is
 * normally one more row. Spelling depends on options kept in globals rather than passed as
 * arguments. A test that needs particular options holds a NamingOptions object during the call,
 * and its destructor puts the defaults back, with German H on among them.
 */
#include "NamingOptions.h"
#include "songmodel/ChordText.h"

#include <gtest/gtest.h>

namespace {

// The whole text has to match, so a good start is not enough: "Cmaj" passes while "Cma" and
// "Cmajor" fail. The part after the slash is checked too, which is why "C/E7" passes and "C/" and
// "C/Fx" do not.
TEST(ChordText, IsChordSymbolFollowsTheChordGrammar)
{
    struct Case {
        const char* text;
        bool chord;
    } cases[] = {
        {"C", true},      {"Am", true},     {"Am7", true},    {"F#m", true},    {"Bb", true},
        {"C6", true},     {"Ca6", true},    {"Cadd9", true},  {"Cmaj", true},   {"Cdim", true},
        {"Cmin", true},   {"C11", true},    {"C13", true},    {"Csus4", true},  {"Caug", true},
        {"C/E", true},    {"C/F#", true},   {"Cm/E", true},   {"C/E7", true},
        {"C5", false},    {"Cx", false},    {"H", false},     {"Am(", false},   {"Am7]", false},
        {"[Am7]", false}, {"", false},      {"Hello", false}, {"Cma", false},   {"C/Fx", false},
        {"C/", false},    {"Cmajor", false}, {"Ca66", true},  {"Cab6", false},   {"Caa6", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsChordSymbol(c.text), c.chord) << '"' << c.text << '"';
}

// Blanks and line ends around the text are ignored, and brackets count only as a pair, so "[C" and
// "C]" both fail. After a percent sign a single further character is enough, whatever it spells.
TEST(ChordText, IsChordTextLooksInsideBracketsAndPercentTexts)
{
    struct Case {
        const char* text;
        bool chord;
    } cases[] = {
        {"[Am7]", true}, {"(Hello)", false}, {"%xyz", true}, {"%", false},  {" C \r\n", true},
        {"(C)", true},   {"()", false},      {"[C", false},  {"C]", false}, {"[ G 7 ]", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsChordText(c.text), c.chord) << '"' << c.text << '"';
}

// True means that the text reads as words and false that it reads as a chord name, so "Hello"
// gives true and "Am7" gives false.
TEST(ChordText, LooksLikeChordTextTellsLyricsFromChordNames)
{
    struct Case {
        const char* text;
        bool lyrics;
    } cases[] = {
        {"Am7", false},  {"C#m7b5", false}, {"Cm", false},      {"G/B", false},  {"%C", false},
        {"Cdim7", false}, {"Csus4", false}, {"Gaug", false},    {"Hello", true}, {"la", true},
        {"Ex", true},    {"Hello sus", true}, {"Ddim", false},  {"Cadd9", true}, // "add9" reads as a word
    };
    for (const auto& c : cases) EXPECT_EQ(LooksLikeChordText(c.text), c.lyrics) << '"' << c.text << '"';
}

// The bass has no say: "D/F#" follows D and gives sharps, "Dm/F#" follows Dm and gives flats. A
// flat later in the chord does count, as "C7" prefers sharps but "C7b9" does not.
TEST(ChordText, ChordPrefersSharpsLooksBeforeTheSlash)
{
    struct Case {
        const char* text;
        bool sharps;
    } cases[] = {
        {"F#m", true}, {"Bbm", false}, {"C", true},     {"F", false},   {"Fmaj7", false}, {"Cmaj7", true},
        {"Csus4", true}, {"Am", true}, {"Em7", true},   {"Hm", true},   {"Dm", false},    {"Gm7", false},
        {"C7", true},  {"F7", false},  {"D/F#", true},  {"Dm/F#", false}, {"C7b9", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ChordPrefersSharps(c.text), c.sharps) << '"' << c.text << '"';
}

// The suffix has to survive the move: "Cm7b5" up 3 semitones becomes "Ebm7b5", with the b of "b5"
// left alone although the root is respelled.
TEST(ChordText, TransposeChordTextSpellsInTheKeyWithEveryOption)
{
    struct Case {
        // Positive counts are sharps and negative ones flats, so 4 is E major and -3 is E flat
        // major.
        int sharps;
        const char* text;
        int semitones;
        int germanH, doReMi, autoDetect;
        const char* expected;
    } cases[] = {
        {0, "Am7", 2, 0, 0, 0, "Bm7"},
        {0, "Am7", 2, 1, 0, 0, "Hm7"},
        {0, "C/E", 1, 0, 0, 0, "Db/F"},       // a flat root pulls the bass to flats
        {0, "D/F#", 0, 0, 0, 1, "D/F#"},
        {0, "Dm/F#", 0, 0, 0, 1, "Dm/Gb"},    // a minor root on D prefers flats
        {0, "Bb7", 0, 1, 0, 0, "Bb7"},
        {0, "B7", 0, 1, 0, 0, "H7"},
        {0, "G7/B", 0, 1, 1, 0, "Sol7/Si"},
        {0, "G7/B", 0, 0, 1, 0, "Sol7/Si"},
        {0, "Cmaj7", 0, 0, 1, 0, "Domaj7"},
        {4, "C#m", 0, 0, 0, 1, "C#m"},        // sharp key
        {4, "C#m", 1, 0, 0, 1, "Dm"},
        {4, "Db", 0, 0, 0, 1, "C#"},          // respelled in E major
        {-1, "Bb", 2, 0, 0, 1, "C"},          // flat keys
        {-3, "F#", 0, 0, 0, 1, "Gb"},
        {-3, "Ab/C", 0, 0, 0, 1, "Ab/C"},
        {-3, "F#", 0, 0, 0, 0, "F#"},         // nothing asked: the text stands
        {0, "Cm7b5", 3, 0, 0, 0, "Ebm7b5"},
        {0, "N.C.", 2, 0, 0, 0, "N.D."},      // every capital A-G counts as a note
    };
    for (const auto& c : cases) {
        // The options have to be set before the call and stay alive through it, since
        // TransposeChordText gets only the text, key and interval. Flats preferred and simplified
        // spelling stay on in all rows.
        NamingOptions options(c.germanH, c.doReMi, c.autoDetect, 1, 1);
        EXPECT_EQ(TransposeChordText(c.text, MusicKey{int8_t(c.sharps), 0}, c.semitones), c.expected)
            << c.text << " in " << c.sharps << " +" << c.semitones;
    }
}

TEST(ChordText, DoReMiNamesReplaceEveryCapitalNoteLetter)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {{"Cmaj7/E", "Domaj7/Mi"}, {"F#m", "Fa#m"}, {"H7", "Si7"}, {"Bb", "Sib"}, {"xyz", "xyz"}};
    for (const auto& c : cases) {
        // The names are replaced in place, so the constant from the table is copied into a string
        // first.
        std::string text = c.text;
        ApplyDoReMiNames(text);
        EXPECT_EQ(text, c.expected);
    }
}

// In the root and bass bytes the low half picks the letter, 1 for C up to 7 for B, and the high
// half the accidental: 2 flat, 3 natural, 4 sharp. So 0x44 is F sharp and 0x27 is B flat. A bass
// of 0x7F adds no slash part, and a bass type of 0x22 adds the bass note without a chord type.
TEST(ChordText, XFChordBytesGiveChordTexts)
{
    struct Case {
        uint8_t root, type, bass, bassType;
        bool germanH;
        const char* expected;
    } cases[] = {
        {0x31, 0x00, 0x7F, 0x00, false, "C"},
        {0x31, 0x13, 0x33, 0x22, false, "C7/E"},
        {0x31, 0x00, 0x31, 0x22, false, "C"},       // the bass equals the root
        {0x31, 0x08, 0x33, 0x08, false, "Cm/Em"},
        {0x31, 0x08, 0x31, 0x08, false, "Cm"},      // the bass chord equals the chord
        {0x27, 0x08, 0x7F, 0x00, true, "Bbm"},      // B flat stays B under German H
        {0x37, 0x13, 0x7F, 0x00, true, "H7"},
        {0x47, 0x00, 0x7F, 0x00, true, "H#"},
        {0x37, 0x13, 0x7F, 0x00, false, "B7"},
        {0x44, 0x0F, 0x7F, 0x00, false, "F#min(M7)"},
        {0x30, 0x00, 0x7F, 0x00, false, "?"},
        {0x31, 0x22, 0x7F, 0x00, false, ""},        // chord type past the table
        {0x00, 0x00, 0x7F, 0x00, false, ""},
        {0x38, 0x00, 0x7F, 0x00, false, ""},        // no such letter
        {0x31, 0x00, 0x00, 0x22, false, "C"},       // an empty bass name adds nothing
        {0x11, 0x00, 0x7F, 0x00, false, "C"},       // an unknown accidental is left out
    };
    for (const auto& c : cases)
        EXPECT_EQ(XFChordText(c.root, c.type, c.bass, c.bassType, c.germanH), c.expected)
            << std::hex << int(c.root) << " " << int(c.type) << " " << int(c.bass) << " " << int(c.bassType);
    // The overload without bass arguments gives the plain chord.
    EXPECT_EQ(XFChordText(0x44, 0x13, false), "F#7");
    {
        // XFNoteName has no German H parameter and follows the global option. When this block
        // ends, the destructor turns German H on again, so the plain case below has to set its own
        // options.
        NamingOptions german(1, 0, 1, 1, 1);
        EXPECT_EQ(XFNoteName(0x37), "H");
    }
    NamingOptions plain(0, 0, 1, 1, 1);
    EXPECT_EQ(XFNoteName(0x37), "B");
}

} // namespace
