// What the line views put on which row, and the colours of each row, through
// a recorder in place of the text drawer.

#include "ViewFixtures.h"

#include "player/karaoke/PKaraokeLineView.h"
#include "songmodel/SongStore.h"

using namespace views_test;


// Draws views of several types into a recorder and compares the rows used, their text and their
// colour runs. Each test fills the model, builds a view with a type, a line count and a chord
// count, then draws at ticks chosen by line, so the expected rows follow from which line is
// current. One view may be drawn at several ticks or set up again, which also checks that nothing
// stays behind from the drawing before.
class LineViews : public ViewTest {};

TEST_F(LineViews, OneAndTwoLinesAroundTheCurrentLine)
{
    AddLines(6);
    model.chords = {MakeChord("C", 4000), MakeChord("G", 4800)};
    {
        SCOPED_TRACE("One Line, 18 lines, chords on: the line on row 8, the chord row on 17");
        auto sink = Draw(*MakeView(0, 18, 4), MidLine(2));
        EXPECT_EQ(RowsDrawn(sink), (std::vector<int>{8, 17}));
        ExpectRow(sink, 8, {"Line 2 of the song", {{kSung, 10}, {kToSing, 8}}});
    }
    {
        SCOPED_TRACE("Two Lines, 18 lines, chords on: rows 7 and 8");
        auto sink = Draw(*MakeView(1, 18, 4), MidLine(2));
        EXPECT_EQ(RowsDrawn(sink), (std::vector<int>{7, 8, 17}));
        ExpectRow(sink, 7, {"Line 2 of the song", {{kSung, 10}, {kToSing, 8}}});
        ExpectRow(sink, 8, {"Line 3 of the song", {{kAhead, 18}}});
    }
    {
        SCOPED_TRACE("Two Lines, 7 lines, chords off: 8 lines, rows 3 and 4");
        // Seven lines are asked for but eight are laid out, which leaves three rows above and
        // three below the pair on rows 3 and 4.
        auto view = MakeView(1, 7, 0);
        EXPECT_EQ(view->LineCount(), 8);
        auto sink = Draw(*view, MidLine(5));
        EXPECT_EQ(RowsDrawn(sink), (std::vector<int>{3}));  // the last line has none after it
    }
    {
        SCOPED_TRACE("before the first line: the first line is current with nothing sung");
        // Tick 3072 is earlier than the first line. That line still counts as current, so it shows
        // in the to-sing colour and not in the ahead colour.
        auto sink = Draw(*MakeView(0, 18, 0), 3072);
        ExpectRow(sink, 8, {"Line 0 of the song", {{kToSing, 18}}});
    }
}

TEST_F(LineViews, TwoLinesSwappedAlternatesRows)
{
    AddLines(4);
    model.lines[1].info = 1;
    // The information mark is set on the line and on its first syllable, before the view is built
    // from the model.
    model.lines[1].syllables.front().info = 1;
    auto view = MakeView(2, 6, 0);
    auto* lineView = dynamic_cast<PKaraokeLineView*>(view.get());
    ASSERT_NE(lineView, nullptr);
    // Six rows put the pair in the middle, so row 2 is the upper and row 3 the lower one in all
    // the checks below.
    ASSERT_EQ(lineView->CurrentLineRow(), 2);
    // Current line 0 on the upper row, then 1 on the lower, 2 upper, 3 lower;
    // the line ahead takes the other row (an information line ahead keeps its
    // colour only below the current line).
    auto sink = Draw(*view, MidLine(0));
    ExpectRow(sink, 2, {"Line 0 of the song", {{kSung, 10}, {kToSing, 8}}});
    ExpectRow(sink, 3, {"Line 1 of the song", {{kInfo, 18}}});
    sink = Draw(*view, MidLine(1));
    ExpectRow(sink, 2, {"Line 2 of the song", {{kAhead, 18}}});
    ExpectRow(sink, 3, {"Line 1 of the song", {{kInfo, 18}}});
    sink = Draw(*view, MidLine(2));
    ExpectRow(sink, 2, {"Line 2 of the song", {{kSung, 10}, {kToSing, 8}}});
    ExpectRow(sink, 3, {"Line 3 of the song", {{kAhead, 18}}});
    sink = Draw(*view, MidLine(3));
    EXPECT_EQ(sink.At(2), nullptr) << "no line after the last";
    ExpectRow(sink, 3, {"Line 3 of the song", {{kSung, 10}, {kToSing, 8}}});
}

TEST_F(LineViews, FourLinesSwappedFillsItsBlockTwoLinesAtATime)
{
    AddLines(9);
    auto view = MakeView(3, 4, 0);  // the block is rows 0-3
    auto line = [](int i) { return "Line " + std::to_string(i) + " of the song"; };
    const std::vector<std::pair<int, int>> current = {{kSung, 10}, {kToSing, 8}};
    const std::vector<std::pair<int, int>> allSung = {{kSung, 18}};
    const std::vector<std::pair<int, int>> toSing = {{kToSing, 18}};
    const std::vector<std::pair<int, int>> ahead = {{kAhead, 18}};
    struct Case {
        int current;
        Expected rows[4];
    } cases[] = {
        {4, {{line(4), current}, {line(5), toSing}, {line(6), ahead}, {line(7), ahead}}},
        {5, {{line(4), allSung}, {line(5), current}, {line(6), ahead}, {line(7), ahead}}},
        {6, {{line(8), ahead}, {"", {}}, {line(6), current}, {line(7), toSing}}},
        {7, {{line(8), ahead}, {"", {}}, {line(6), allSung}, {line(7), current}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "current line " << c.current);
        auto sink = Draw(*view, MidLine(c.current));
        for (int row = 0; row < 4; ++row) {
            // An empty text in the table means the row must not be drawn at all, which the
            // recorder reports as null.
            if (c.rows[row].text.empty()) {
                EXPECT_EQ(sink.At(row), nullptr) << "row " << row;
            } else {
                ExpectRow(sink, row, c.rows[row]);
            }
        }
    }
}

TEST_F(LineViews, PlaceholdersOnTheMiddleRow)
{
    for (int type : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        model.lines.clear();
        model.source = kLyricSourceNone;
        gSongLoaded = true;
        auto view = MakeView(type, 9, 0);
        // Taken from the view and not from the 9 asked for, since a view may lay out a different
        // number of lines.
        const int middle = view->LineCount() / 2;
        auto sink = Draw(*view, 5000);
        EXPECT_EQ(RowsDrawn(sink), (std::vector<int>{middle}));
        ExpectRow(sink, middle, {"No lyrics", {{kToSing, 9}}});

        gSongLoaded = false;
        // The same view is drawn again without a new setup, so the placeholder text has to be
        // chosen while drawing.
        sink = Draw(*view, 5000);
        ExpectRow(sink, middle, {"No song loaded", {{kToSing, 14}}});
    }
}

TEST_F(LineViews, EmptyLinesAreDroppedAndDrawTextOffLeavesOnlyChords)
{
    AddLines(3);
    model.lines.insert(model.lines.begin() + 1, MakeLine(4300, {""}));
    model.chords = {MakeChord("C", 4000)};
    auto view = MakeView(1, 6, 4);
    EXPECT_EQ(view->Lines().size(), 3u);

    // Sets up the existing view again with its last argument, the drawing of text, off. Only the
    // chord row, the last of the six, is left.
    view->Setup(0, {0, 0, 768, 1024}, 6, 4, false);
    auto sink = Draw(*view, MidLine(1));
    EXPECT_EQ(RowsDrawn(sink), (std::vector<int>{5}));
    ExpectRow(sink, 5, {"C", {{kSung, 1}}});
}
