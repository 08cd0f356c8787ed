// Wrapping too-wide lines with a measurer of 10 points per byte.

#include "LyricLines.h"

#include "support/textmeasure/FixedAdvanceMeasurer.h"
#include "songmodel/KaraokeTextMeasurer.h"
#include "songmodel/TextEncoding.h"

#include <gtest/gtest.h>

namespace {

constexpr float kAdvance = 10;

class TenPerByte final : public KaraokeTextMeasure {
public:
    explicit TenPerByte(float space) : mSpace(space) {}
    float TextWidth(std::string_view text) override { return kAdvance * float(text.size()); }
    float LineSpace() const override { return mSpace; }

private:
    float mSpace;
};

std::string Repeat(char c, int n) { return std::string(std::size_t(n), c); }

struct Expected {
    std::string text;
    int32_t tick;
    uint8_t wrapped;
};

} // namespace

TEST(WrapKaraokeLine, BalancedDisplayLines)
{
    struct Case {
        const char* name;
        CKaraokeLine line;
        float space;
        std::vector<Expected> out;
    } cases[] = {
        // 59 bytes (590 points) in 330: k = 2, the first line stays under 295.
        {"1.8 times: two lines of about equal width", WordLine("ab", 20, 4000), 330,
         {{"ab ab ab ab ab ab ab ab ab ", 4000, 0},
          {"ab ab ab ab ab ab ab ab ab ab ab", 4000 + 9 * 48, 1}}},
        // 590 points in 236: k = 3, 196.7 for the first two, the last one fuller.
        {"2.5 times: three lines, the last fuller", WordLine("ab", 20, 4000), 236,
         {{"ab ab ab ab ab ab ", 4000, 0},
          {"ab ab ab ab ab ab ", 4000 + 6 * 48, 1},
          {"ab ab ab ab ab ab ab ab", 4000 + 12 * 48, 1}}},
        // Words of 0.5, 0.5 and 0.9 of the space, k = 2: greedy packing needs a
        // third line, which takes the full width.
        {"more display lines than k",
         MakeLine({{100, Repeat('a', 9) + " "}, {200, Repeat('b', 9) + " "}, {300, Repeat('c', 18)}}), 200,
         {{Repeat('a', 9) + " ", 100, 0}, {Repeat('b', 9) + " ", 200, 1}, {Repeat('c', 18), 300, 1}}},
        // W = 2000, S = 1050, k = 2: the third line's two words (1000 points)
        // fit the full width but not the balanced 1000.
        {"lines from the k-th on use the full width",
         MakeLine({{1, Repeat('a', 49) + " "}, {2, Repeat('b', 49) + " "}, {3, Repeat('c', 59) + " "},
                   {4, Repeat('d', 40)}}),
         1050,
         {{Repeat('a', 49) + " ", 1, 0},
          {Repeat('b', 49) + " ", 2, 1},
          {Repeat('c', 59) + " " + Repeat('d', 40), 3, 1}}},
        // Syllables join into words until one ends with a space or is empty.
        {"syllables wrap as whole words",
         MakeLine({{10, "Ka"}, {20, "ra"}, {30, "o"}, {40, "ke "}, {50, "is "}, {60, "sung "}, {70, "here"}}), 150,
         {{"Karaoke ", 10, 0}, {"is sung here", 50, 1}}},
        {"an empty syllable ends a word",
         MakeLine({{10, "aaaaaa"}, {20, ""}, {30, "bbbbbb"}, {40, ""}, {50, "cccc"}}), 100,
         {{"aaaaaa", 10, 0}, {"bbbbbb", 30, 1}, {"cccc", 50, 1}}},
        // One word wider than the space stays whole on one line of its own.
        {"one word too wide", MakeLine({{10, Repeat('x', 30)}}), 200, {{Repeat('x', 30), 10, 0}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TenPerByte drawer(c.space);
        std::vector<CKaraokeLine> out;
        WrapKaraokeLine(drawer, c.line, out);
        ASSERT_EQ(out.size(), c.out.size()) << testing::PrintToString(TextsOf(out));
        std::string joined;
        for (std::size_t i = 0; i < out.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(out[i].text, c.out[i].text);
            EXPECT_EQ(out[i].tick, c.out[i].tick);
            EXPECT_EQ(out[i].wrapped, c.out[i].wrapped);
            EXPECT_EQ(out[i].text, ConcatSyllableTexts(out[i].syllables));
            joined += out[i].text;
        }
        EXPECT_EQ(joined, c.line.text);  // nothing lost, nothing doubled
    }
}

TEST(WrapKaraokeLine, DisplayLinesTakeTheInfoFlagOfTheFirstSyllable)
{
    CKaraokeLine line = MakeLine({{3072, "Intro: "}, {3072, "a long information text"}}, 1);
    line.syllables[1].info = 0;
    TenPerByte drawer(100);
    std::vector<CKaraokeLine> out;
    WrapKaraokeLine(drawer, line, out);
    ASSERT_GE(out.size(), 2u);
    for (const auto& l : out) EXPECT_EQ(l.info, 1);
}

TEST(SplitOneSyllableLines, LongSingleSyllableSplitsAtWords)
{
    // 12 words in one 59-byte syllable, 200 points wide: k = 3, pieces of three words.
    std::string text;
    for (int i = 0; i < 12; ++i) text += i < 11 ? "abcd " : "abcd";
    std::vector<CKaraokeLine> lines = {MakeLine({{5000, "short"}}), MakeLine({{6000, text}}, 1),
                                       MakeLine({{7000, "two "}, {7100, "syllables wider than the view"}})};
    TenPerByte drawer(200);
    SplitOneSyllableLines(drawer, lines);
    std::vector<std::string> expected = {"short", "abcd abcd abcd ", "abcd abcd abcd ", "abcd abcd abcd ",
                                         "abcd abcd abcd", "two syllables wider than the view"};
    EXPECT_EQ(TextsOf(lines), expected);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].tick, 6000);
        EXPECT_EQ(lines[i].displayTick, 6000);
        EXPECT_EQ(lines[i].info, 1);
        EXPECT_EQ(lines[i].wrapped, i == 1 ? 0 : 1);
        ASSERT_EQ(lines[i].syllables.size(), 1u);
        EXPECT_EQ(lines[i].syllables[0].text, lines[i].text);
    }
    // Runs of spaces between words collapse to the one kept with the word.
    std::vector<CKaraokeLine> spaced = {MakeLine({{1, "aaaaaaaa   bbbbbbbb"}})};
    TenPerByte narrow(100);
    SplitOneSyllableLines(narrow, spaced);
    EXPECT_EQ(TextsOf(spaced), (std::vector<std::string>{"aaaaaaaa ", "bbbbbbbb"}));
    // A blank line of spaces wider than the view has nothing to split at: it stays.
    std::vector<CKaraokeLine> blank = {MakeLine({{1, std::string(30, ' ')}})};
    SplitOneSyllableLines(narrow, blank);
    ASSERT_EQ(blank.size(), 1u);
    EXPECT_EQ(blank[0].text.size(), 30u);
}

TEST(LayoutKaraokeLines, WithoutAMeasurerNothingWraps)
{
    ASSERT_EQ(InstalledKaraokeTextMeasurer(), nullptr);
    KaraokeChordList chords;
    KaraokeLayoutContext context{chords};
    PKaraokeLanguage lang(0);
    std::vector<CKaraokeLine> lines = {WordLine("word", 200, 4000)};
    LayoutKaraokeLines(context, Rect{0, 0, 320, 0}, lang, 0, lines);  // zero width, zero lines
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].syllables.size(), 200u);
}

TEST(LayoutKaraokeLines, ZeroWidthAndLineCountAreHeldToOne)
{
    textmeasure_test::FixedAdvanceMeasurer measurer;
    measurer.setAdvance(10);
    KaraokeChordList chords;
    KaraokeLayoutContext context{chords};
    PKaraokeLanguage lang(0);
    std::vector<CKaraokeLine> lines = {WordLine("ab", 5, 4000)};
    LayoutKaraokeLines(context, Rect{0, 0, 320, 0}, lang, 0, lines);
    // Every word on a line of its own, none lost.
    EXPECT_EQ(TextsOf(lines), (std::vector<std::string>{"ab", "ab", "ab", "ab", "ab"}));
}
