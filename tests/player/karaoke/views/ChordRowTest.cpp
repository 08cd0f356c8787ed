// Chord rows: how the chord list is cut into rows, the look-ahead chord,
// the sung part, placeholders and transposition.

#include "ViewFixtures.h"

#include "songmodel/SongStore.h"

using namespace views_test;

// Checks a view's chords in two forms: the row lists that ChordRows() returns, and the text and
// colour runs recorded when the view is drawn at a tick. The tests fill the shared model first and
// build the view afterwards, so the rows are cut from chords that are already there. The helpers
// supply a plain seven-chord sequence and reduce a row to its texts for comparison.
class ChordRows : public ViewTest {
protected:
    // C D E F G A B one bar (768 ticks) apart from 4000.
    void AddChords()
    {
        const char* names[] = {"C", "D", "E", "F", "G", "A", "B"};
        for (int i = 0; i < 7; ++i) model.chords.push_back(MakeChord(names[i], 4000 + 768 * i));
    }
    static std::vector<std::string> Texts(const KaraokeChordList& row)
    {
        std::vector<std::string> texts;
        for (const auto& c : row) texts.push_back(c->text);
        return texts;
    }
};

TEST_F(ChordRows, FourPerRowShowTheFifthAheadAndAgainFirstInTheNextRow)
{
    AddLines(20);
    AddChords();
    auto view = MakeView(0, 18, 4);
    ASSERT_EQ(view->ChordRows().size(), 2u);
    EXPECT_EQ(Texts(view->ChordRows()[0]), (std::vector<std::string>{"C", "D", "E", "F", "G"}));
    EXPECT_EQ(Texts(view->ChordRows()[1]), (std::vector<std::string>{"G", "A", "B"}));

    struct Case {
        const char* name;
        int32_t tick;
        // Each pair is a colour and a run length in characters; the three spaces before a chord
        // count with that chord. At E's own tick, 5536, E is already sung: "C   D   E" gives 9,
        // then F and G add 4 each.
        Expected row;
    } cases[] = {
        {"before the first chord", 3500, {"C   D   E   F   G", {{kToSing, 13}, {kAhead, 4}}}},
        {"at E", 4000 + 768 * 2, {"C   D   E   F   G", {{kSung, 9}, {kToSing, 4}, {kAhead, 4}}}},
        {"the last row has no look-ahead", 4000 + 768 * 5 + 10, {"G   A   B", {{kSung, 5}, {kToSing, 4}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRow(Draw(*view, c.tick), 17, c.row);
    }
}

TEST_F(ChordRows, PlaceholdersBelongToTheirRowWithoutCounting)
{
    AddLines(20);
    model.chords = {MakeChord(".", 3500, true), MakeChord("C", 4000), MakeChord(".", 4768, true),
                    MakeChord("D", 5536),       MakeChord("E", 6304), MakeChord(".", 7072, true),
                    MakeChord("F", 7840)};
    auto view = MakeView(1, 8, 2);  // three chords fill a row
    ASSERT_EQ(view->ChordRows().size(), 2u);
    // C and D fill the row and E is its look-ahead. The placeholder at 7072 follows E, so it goes
    // wherever E goes: to the end of this row and again after E in the next.
    EXPECT_EQ(Texts(view->ChordRows()[0]), (std::vector<std::string>{".", "C", ".", "D", "E", "."}));
    EXPECT_EQ(Texts(view->ChordRows()[1]), (std::vector<std::string>{"E", ".", "F"}));
    // Single spaces next to a placeholder; the tail starts with the third chord's gap.
    ExpectRow(Draw(*view, 4000), 7, {". C . D   E .", {{kSung, 3}, {kToSing, 4}, {kAhead, 6}}});
}

TEST_F(ChordRows, FileChordsFollowTheFileTransposeAndDetectedOnesOnlyTheTransposition)
{
    AddLines(4);
    model.chords = {MakeChord("C", 4000), MakeChord("Am", 4800)};
    ASSERT_NE(gCurrentSong, nullptr);
    struct Case {
        bool fromFile;
        int fileTranspose, transpose;
        const char* shown;
    } cases[] = {
        {true, 0, 0, "C   Am"},
        {true, 2, 0, "D   Bm"},
        {true, 2, 3, "F   Dm"},
        {true, 5, 7, "C   Am"},  // twelve semitones: the same chords
        {true, -1, -1, "Bb   Gm"},
        {false, 2, 0, "C   Am"},
        {false, 2, 3, "Eb   Cm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromFile << " " << c.fileTranspose << " " << c.transpose);
        model.chordsFromFile = c.fromFile;
        gFileTranspose = c.fileTranspose;
        gCurrentSong->transpose = c.transpose;
        // Built anew for each case, after the flag and both transpositions are set. For file
        // chords the two add up: 2 and 3 move C up five semitones to F, while detected chords move
        // by the 3 alone, to Eb.
        auto view = MakeView(0, 8, 4);
        RecordingSink sink = Draw(*view, 3500);
        const DrawnRow* row = sink.At(7);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text, c.shown);
    }
    // The song is reached through a global, so the last case's 3 would otherwise outlive this
    // test.
    gCurrentSong->transpose = 0;
}
