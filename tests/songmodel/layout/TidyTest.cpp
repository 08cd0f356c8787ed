// The clean-up passes after wrapping.

#include "LyricLines.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> SyllableTexts(const CKaraokeLine& line)
{
    std::vector<std::string> texts;
    for (const auto& s : line.syllables) texts.push_back(s.text);
    return texts;
}

} // namespace

TEST(KaraokeTidy, TrimLineSpacesTrimsTextAndEdgeSyllables)
{
    // Joined, the first line's five syllables read "  Hello world   ". Its two outer entries hold
    // no letters, so they show what happens to a syllable that has nothing left after trimming.
    std::vector<CKaraokeLine> lines = {
        MakeLine({{1, ""}, {2, "  Hel"}, {3, "lo "}, {4, "world  "}, {5, " "}}),
        MakeLine({{1, "   "}}),                 // all spaces: left alone
        MakeLine({{1, "in"}, {2, "side"}}),     // nothing to trim
        MakeLine({{1, " "}, {2, "  "}}),        // spaces only, in two syllables
    };
    TrimLineSpaces(lines);
    EXPECT_EQ(lines[0].text, "Hello world");
    // Five syllables became three: the empty first one and the lone space at the end are gone from
    // the list. The space in "lo " stays because it lies inside the line and separates two words.
    EXPECT_EQ(SyllableTexts(lines[0]), (std::vector<std::string>{"Hel", "lo ", "world"}));
    EXPECT_EQ(lines[1].text, "   ");
    EXPECT_EQ(SyllableTexts(lines[1]), (std::vector<std::string>{"   "}));
    EXPECT_EQ(lines[2].text, "inside");
    EXPECT_EQ(lines[3].text, "   ");
}

TEST(KaraokeTidy, LeadingMarksBlankRepeatsAndUnderscores)
{
    // The first line starts with a mixed run of both slashes, which must leave the line's text and
    // its first syllable alike. The slash in "a/b" follows a letter and stays.
    std::vector<CKaraokeLine> marks = {MakeLine({{1, "\\/\\Li"}, {2, "ne"}}), MakeLine({{1, "a/b"}})};
    StripLeadingMarks(marks);
    EXPECT_EQ(marks[0].text, "Line");
    EXPECT_EQ(marks[0].syllables[0].text, "Li");
    EXPECT_EQ(marks[1].text, "a/b");

    // A line holding just a space counts as blank too, so ticks 2, 3 and 4 form one run, while the
    // single blank at 6 is kept even at the end.
    std::vector<CKaraokeLine> blanks = {MakeLine({{1, "a"}}), EmptyLine(2), MakeLine({{3, " "}}), EmptyLine(4),
                                        MakeLine({{5, "b"}}), EmptyLine(6)};
    RemoveBlankRepeats(blanks);
    ASSERT_EQ(blanks.size(), 4u);
    EXPECT_EQ(blanks[0].text, "a");
    EXPECT_EQ(blanks[1].tick, 4);  // the last of a run of blanks stays
    EXPECT_EQ(blanks[2].text, "b");
    EXPECT_EQ(blanks[3].tick, 6);

    std::vector<CKaraokeLine> info = {MakeLine({{1, "(_12_-_"}, {1, "Intro_)"}}, 1)};
    ReplaceUnderscores(info);
    EXPECT_EQ(info[0].text, "( 12 - Intro )");
    EXPECT_EQ(info[0].syllables[1].text, "Intro )");
}

TEST(KaraokeTidy, TrimCharactersFromBothEnds)
{
    EXPECT_EQ(TrimCharacters("  ab c  ", " "), "ab c");
    // The second argument is a set of characters, not a string to match: either slash is removed
    // in whatever order they come.
    EXPECT_EQ(TrimCharacters("/\\x/", "/\\"), "x");
    EXPECT_EQ(TrimCharacters("    ", " "), "");
    EXPECT_EQ(TrimCharacters("", " "), "");
}
