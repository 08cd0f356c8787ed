// The full page: where pages break, which rows show the page and which the
// next one, and the centred view's rows and fading.

#include "ViewFixtures.h"

#include "player/karaoke/PKaraokeCenterLineView.h"
#include "player/karaoke/PKaraokePageView.h"
#include "songmodel/MusicNames.h"
#include "support/textmeasure/FixedAdvanceMeasurer.h"

#include <algorithm>
#include <cmath>

using namespace views_test;

namespace {

// Tests the full page at three levels: the page starts computed from a list of lines, the items or
// rows a view produces at a tick, and the palettes and weights that fade the centred view. Page
// starts are checked both directly on hand-made lines and through a view that has wrapped its own.
// This helper strips the ticks from the starts, so that expectations can be plain lists of line
// indices.
std::vector<int> StartLines(const std::vector<KaraokePageStart>& starts)
{
    std::vector<int> lines;
    for (const auto& s : starts) lines.push_back(s.line);
    return lines;
}

} // namespace

class PageViews : public ViewTest {};

TEST_F(PageViews, PageBreaksAvoidBlankLinesWrappedLinesAndSplitTitles)
{
    // Builds a line with a single syllable. The wrapped flag marks a line that continues the one
    // before it, so a page should not open there.
    auto line = [](int32_t tick, const char* text, bool info = false, bool wrapped = false) {
        CKaraokeLine l = MakeLine(tick, {text}, info);
        l.wrapped = wrapped;
        return l;
    };
    struct Case {
        const char* name;
        std::vector<CKaraokeLine> lines;
        int perPage;
        std::vector<int> starts;
    } cases[] = {
        {"plain pages", {line(4000, "a"), line(4100, "b"), line(4200, "c"), line(4300, "d"), line(4400, "e")}, 2,
         {0, 2, 4}},
        {"a break on a blank line moves past it",
         {line(4000, "a"), line(4100, "b"), line(4200, " "), line(4300, ""), line(4400, "e"), line(4500, "f")}, 2,
         {0, 4}},
        {"a break inside a wrapped line moves back to its first piece",
         {line(4000, "a"), line(4100, "b"), line(4200, "c1"), line(4300, "c2", false, true), line(4400, "d")}, 3,
         {0, 2}},
        {"pieces split at spaces share their line's tick",
         {line(4000, "a"), line(4200, "b1"), line(4200, "b2"), line(4200, "b3"), line(4400, "c"), line(4500, "d")},
         3, {0, 1, 4}},
        {"a page that would open on a title's second line opens on its first",
         {line(4000, "a"), line(4100, "b"), line(4200, "Title", true), line(4200, "Part 2", true), line(4300, "c"),
          line(4400, "d")},
         3, {0, 2, 5}},
        {"a title longer than a page is split, every line still on a page",
         {line(4000, "a"), line(4200, "T1", true), line(4200, "T2", true), line(4200, "T3", true), line(4400, "b")},
         2, {0, 1, 2, 4}},
        {"the walk back is at most a page, so pages still advance",
         {line(4000, "a1"), line(4000, "a2"), line(4000, "a3"), line(4000, "a4"), line(4000, "a5")}, 2,
         {0, 1, 2, 3}},
        {"a blank last line still opens its page", {line(4000, "a"), line(4100, " ")}, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto starts = PKaraokePageView::ComputePageStarts(c.lines, 0, c.perPage);
        EXPECT_EQ(StartLines(starts), c.starts);
        // A start also carries the display tick of its line, which has to agree with the line it
        // points to.
        for (const auto& s : starts) EXPECT_EQ(s.tick, c.lines[size_t(s.line)].displayTick);
        // Only blank lines may be left off every page.
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const bool shown = std::any_of(starts.begin(), starts.end(), [&](const KaraokePageStart& s) {
                return int(i) >= s.line && int(i) < s.line + c.perPage;
            });
            EXPECT_TRUE(shown || IsBlankString(c.lines[i].text)) << "line " << i << " is on no page";
        }
    }
}

TEST_F(PageViews, PageRowsAndTheNextPageAhead)
{
    AddLines(40);
    {
        SCOPED_TRACE("chords off: 16 lines of the page, then the next page's first 2 ahead");
        auto view = MakeView(4, 18, 0);
        auto* page = dynamic_cast<PKaraokePageView*>(view.get());
        EXPECT_EQ(StartLines(page->PageStarts()), (std::vector<int>{0, 16, 32}));
        auto sink = Draw(*view, MidLine(3));
        EXPECT_EQ(sink.rows.size(), 18u);
        ExpectRow(sink, 0, {"Line 0 of the song", {{kSung, 18}}});
        ExpectRow(sink, 3, {"Line 3 of the song", {{kSung, 10}, {kToSing, 8}}});
        ExpectRow(sink, 15, {"Line 15 of the song", {{kToSing, 19}}});
        ExpectRow(sink, 16, {"Line 16 of the song", {{kAhead, 19}}});
        ExpectRow(sink, 17, {"Line 17 of the song", {{kAhead, 19}}});
        // The page turns when its first line is due; the last page runs out of lines.
        ExpectRow(Draw(*view, MidLine(16)), 0, {"Line 16 of the song", {{kSung, 11}, {kToSing, 8}}});
        sink = Draw(*view, MidLine(39));
        EXPECT_EQ(RowsDrawn(sink), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    }
    {
        SCOPED_TRACE("chords on: the chord row at the bottom, nothing under it");
        model.chords = {MakeChord("C", 4000), MakeChord("G", 6000)};
        auto view = MakeView(4, 18, 4);
        auto sink = Draw(*view, MidLine(2));
        std::vector<int> expected;
        // The page keeps its 16 rows. With chords on, the two rows that showed the next page
        // become an empty row 16 and the chord row 17.
        for (int row = 0; row < 16; ++row) expected.push_back(row);
        expected.push_back(17);
        EXPECT_EQ(RowsDrawn(sink), expected);
        ExpectRow(sink, 17, {"C   G", {{kSung, 1}, {kToSing, 4}}});
    }
}

TEST_F(PageViews, CenteredViewKeepsTheCurrentLineOnTheMiddleRow)
{
    AddLines(30);
    auto view = MakeView(5, 18, 0);
    auto* centered = dynamic_cast<PKaraokeCenterLineView*>(view.get());
    ASSERT_NE(centered, nullptr);
    // One less than the 18 asked for: an odd count has a true middle, here row 8 with eight rows
    // on each side.
    EXPECT_EQ(centered->ShownLines(), 17);
    EXPECT_EQ(centered->CenterRow(), 8);
    EXPECT_EQ(view->LineCount(), 17);
    model.chords = {MakeChord("C", 4000)};
    EXPECT_EQ(MakeView(5, 18, 4)->LineCount(), 19) << "17 shown lines and 2 chord rows";

    struct Case {
        const char* name;
        int32_t tick;
        int firstRow;   // the row of the first line drawn
        int firstLine;  // and which line that is
    } cases[] = {
        {"before the first line: the first line on the centre row", 3072, 8, 0},
        {"at the start the rows above the centre are empty", MidLine(3), 5, 0},
        {"scrolled", MidLine(20), 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto items = centered->ItemsAt(c.tick);
        // The list has an entry for every shown row; rows above the first line are present with an
        // empty text.
        ASSERT_EQ(items.size(), 17u);
        for (int row = 0; row < 17; ++row) {
            int line = c.firstLine + row - c.firstRow;
            std::string expected = row < c.firstRow ? "" : "Line " + std::to_string(line) + " of the song";
            EXPECT_EQ(items[size_t(row)].text, expected) << "row " << row;
        }
        // Earlier lines fully sung, later ones not at all.
        EXPECT_EQ(items[7].sung, c.tick == 3072 ? 0 : int(items[7].text.size()));
        EXPECT_EQ(items[9].sung, 0);
    }
}

TEST_F(PageViews, CenteredViewFadesRowsByTheirWeights)
{
    AddLines(30);
    auto view = MakeView(5, 18, 0);
    auto* centered = dynamic_cast<PKaraokeCenterLineView*>(view.get());
    // 17 shown rows in a triangle of 23 values: the top row 3/11, the centre 1.
    const auto& w = centered->Weights();
    ASSERT_EQ(w.size(), 17u);
    // The 17 rows are the middle of the 23 values, three left out at each end. Row 0 is thus value
    // 3 on a slope that reaches 1 at value 11, and row 12 mirrors row 4 with 7/11.
    EXPECT_FLOAT_EQ(w[0], 3.0f / 11);
    EXPECT_FLOAT_EQ(w[8], 1.0f);
    EXPECT_FLOAT_EQ(w[16], 3.0f / 11);
    for (int i = 1; i <= 8; ++i) EXPECT_FLOAT_EQ(w[size_t(8 - i)], w[size_t(8 + i)]);

    auto sink = Draw(*view, MidLine(20));
    const DrawnRow* centre = sink.At(8);
    const DrawnRow* top = sink.At(0);
    // Both rows are dereferenced below, so a missing one has to stop the test here.
    ASSERT_TRUE(centre && top);
    const auto& defaults = colors.colors;
    // The centre row: what is still to sing shows in the ahead colour (white), unfaded.
    EXPECT_FLOAT_EQ(centre->palette.colors[kToSing].red, defaults[kAhead].red);
    EXPECT_FLOAT_EQ(centre->palette.colors[kToSing].blue, defaults[kAhead].blue);
    EXPECT_FLOAT_EQ(centre->palette.colors[kSung].red, defaults[kSung].red);
    // The other rows: their own colours times their weight.
    const DrawnRow* below = sink.At(12);
    ASSERT_NE(below, nullptr);
    for (int k : {kInfo, kSung, kAhead}) {
        EXPECT_FLOAT_EQ(top->palette.colors[k].green, defaults[k].green * w[0]);
        EXPECT_FLOAT_EQ(below->palette.colors[k].red, defaults[k].red * w[12]);
    }
    EXPECT_FLOAT_EQ(below->palette.colors[kToSing].green, defaults[kToSing].green * w[12]);
    // The background entry is expected at its default value, not multiplied by the row's weight.
    EXPECT_FLOAT_EQ(top->palette.colors[kKaraokeBackgroundColor].red, defaults[0].red);
}

TEST(TriangleWindow, RisesToOneAtTheMiddleAndFalls)
{
    float v[7];
    float mean = MakeTriangleWindow(v, 7, false);
    const float expected[7] = {0, 1.0f / 3, 2.0f / 3, 1, 2.0f / 3, 1.0f / 3, 0};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(v[i], expected[i]);
    // The seven values add up to 3, and the result is one more than that sum over the count: 4/7.
    // The scaled run below divides by this same number, which turns the 1 in the middle into 7/4.
    EXPECT_FLOAT_EQ(mean, (1 + 3.0f) / 7);
    EXPECT_FLOAT_EQ(MakeTriangleWindow(v, 7, true), 1);
    EXPECT_FLOAT_EQ(v[3], 1 / mean);
    float one;
    EXPECT_FLOAT_EQ(MakeTriangleWindow(&one, 1, false), 1);  // no division by a zero half
    EXPECT_FLOAT_EQ(one, 0);
}

TEST_F(PageViews, APageBreakInsideALineTheLayoutWrappedMovesBackToItsFirstPiece)
{
    // 10 points a byte in a view 200 points wide: the 30-byte line wraps into
    // two display lines, whose second starts at a later syllable's tick.
    textmeasure_test::FixedAdvanceMeasurer measurer;
    // Set before the view is built, because lines are wrapped during its layout. At 10 points a
    // byte, the 200 points hold 20 bytes: "word word word word" takes 190.
    measurer.setAdvance(10);
    model.lines = {MakeLine(4000, {"one"}), MakeLine(4600, {"two"}), MakeLine(5200, {"three"}),
                   MakeLine(5800, {"word ", "word ", "word ", "word ", "word ", "word"}), MakeLine(7000, {"four"}),
                   MakeLine(7600, {"five"})};
    // The last argument is the view's Rect, with the bottom before the right edge: 400 high and
    // 200 wide.
    auto view = MakeView(4, 4, 0, {0, 0, 400, 200});  // pages of 4 lines
    std::vector<std::string> texts;
    for (const auto& l : view->Lines()) texts.push_back(l.text);
    ASSERT_EQ(texts, (std::vector<std::string>{"one", "two", "three", "word word", "word word word word", "four",
                                               "five"}));
    // Makes sure the case tests what it should: with different ticks, the two pieces cannot be
    // recognised by a shared tick, so the break has to follow the wrapped mark.
    ASSERT_NE(view->Lines()[4].tick, view->Lines()[3].tick);
    auto* page = dynamic_cast<PKaraokePageView*>(view.get());
    EXPECT_EQ(StartLines(page->PageStarts()), (std::vector<int>{0, 3}));
}
