// How each display type divides its view into rows, and when a view lays
// its lyrics out again.

#include "ViewFixtures.h"

#include "player/karaoke/KaraokeRowPlan.h"
#include "player/karaoke/PKaraokeCenterLineView.h"
#include "player/karaoke/PKaraokeLineView.h"
#include "player/karaoke/PKaraokePageView.h"
#include "songmodel/SongStore.h"

using namespace views_test;

TEST(KaraokeRowPlan, RowsByTypeLineCountAndChords)
{
    struct Case {
        int type, lines;
        bool chords;  // chords per row 4 and a song with chords
        int lineCount, chordRows;
        bool chordsOn;
        int currentRow;
    } cases[] = {
        // One Line: odd line counts without chords; the chord row on the last row.
        {0, 18, true, 18, 2, true, 8},
        {0, 18, false, 17, 2, false, 8},
        {0, 7, false, 7, 1, false, 3},
        {0, 2, true, 2, 1, true, 0},
        {0, 1, true, 1, 1, false, 0},  // too short for chords
        // Two Lines: even line counts without chords; moved up clear of the chord rows.
        {1, 18, true, 18, 2, true, 7},
        {1, 18, false, 18, 2, false, 8},
        {1, 7, false, 8, 1, false, 3},
        {1, 7, true, 7, 1, true, 2},
        {2, 3, true, 3, 1, true, 0},
        {2, 2, true, 2, 1, false, 0},
        // Four Lines: at least four rows, chords from five lines on.
        {3, 1, false, 4, 0, false, 0},
        {3, 4, true, 4, 0, false, 0},
        {3, 5, true, 5, 1, true, 0},
        {3, 5, false, 6, 0, false, 1},
        {3, 18, true, 18, 2, true, 6},
        {3, 18, false, 18, 2, false, 7},
        // Full Page: chord rows stored even when chords are off (the page is b - c lines).
        {4, 18, true, 18, 2, true, 0},
        {4, 18, false, 18, 2, false, 0},
        {4, 6, false, 6, 1, false, 0},
        {4, 5, false, 5, 0, false, 0},
        {4, 5, true, 5, 1, true, 0},
        {4, 2, true, 2, 0, false, 0},
        // Centered: odd shown lines with the chord rows below them.
        {5, 18, true, 19, 2, true, 8},
        {5, 18, false, 17, 0, false, 8},
        {5, 4, true, 4, 1, true, 1},
        {5, 3, true, 3, 0, false, 1},
        {5, 1, false, 1, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.lines << " lines, chords "
                                        << (c.chords ? "on" : "off"));
        KaraokeRowPlan plan = PlanKaraokeRows(c.type, c.lines, c.chords ? 4 : 0, true);
        EXPECT_EQ(plan.lineCount, c.lineCount);
        EXPECT_EQ(plan.chordRows, c.chordRows);
        EXPECT_EQ(plan.chordsOn, c.chordsOn);
        EXPECT_EQ(plan.currentRow, c.currentRow);
        // Chords need the song to have some.
        EXPECT_FALSE(PlanKaraokeRows(c.type, c.lines, 4, false).chordsOn);
    }
}

class KaraokeSetup : public ViewTest {};

TEST_F(KaraokeSetup, StoredValuesAreHeldToTheirRanges)
{
    AddLines(3);
    model.chords = {MakeChord("C", 4000), MakeChord("G", 4400)};
    struct Case {
        int type, lines, chordsPerRow;
        int expectType, expectLineCount, expectChordsPerRow;
        bool expectChords;
    } cases[] = {
        {4, 0, 4, 4, 1, 4, false},  // no lines: one, too few for chords
        {4, -5, 4, 4, 1, 4, false},
        {4, 99, 4, 4, 30, 4, true}, // past the picker's range
        {4, 18, 12, 4, 18, 7, true},  // more chords than a row shows
        {4, 18, -2, 4, 18, 0, false}, // negative: no chord rows at all
        {9, 18, 4, 4, 18, 4, true},   // unknown display type: the full page
        {-1, 18, 4, 4, 18, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.lines << "/" << c.chordsPerRow);
        auto view = MakeView(c.type, c.lines, c.chordsPerRow);
        EXPECT_EQ(view->DisplayType(), c.expectType);
        EXPECT_NE(dynamic_cast<PKaraokePageView*>(view.get()), nullptr);
        EXPECT_EQ(view->LineCount(), c.expectLineCount);
        EXPECT_EQ(view->ChordsPerRow(), c.expectChordsPerRow);
        EXPECT_EQ(view->ChordsOn(), c.expectChords);
        // Whatever was stored, the view draws.
        EXPECT_FALSE(Draw(*view, 4100).rows.empty());
    }
}

TEST_F(KaraokeSetup, ClassesByDisplayType)
{
    for (int type = 0; type < 4; ++type) EXPECT_NE(dynamic_cast<PKaraokeLineView*>(MakeView(type, 8).get()), nullptr);
    EXPECT_NE(dynamic_cast<PKaraokePageView*>(MakeView(4, 8).get()), nullptr);
    EXPECT_NE(dynamic_cast<PKaraokeCenterLineView*>(MakeView(5, 8).get()), nullptr);
}

TEST_F(KaraokeSetup, LaysOutAgainOnlyWhenSomethingChanged)
{
    AddLines(4);
    const Rect rect{0, 0, 768, 1024};
    auto view = MakeView(1, 18, 4, rect);
    ASSERT_EQ(view->LayoutCount(), 1);
    ASSERT_TRUE(view->IsSetUp());

    view->Setup(0, rect, 18, 4, true);
    EXPECT_EQ(view->LayoutCount(), 1) << "a layout pass with nothing changed";
    view->Setup(0, rect, 19 + 20, 4, true);  // held to 30 ...
    view->Setup(0, rect, 30, 4, true);       // ... so 30 is no change
    EXPECT_EQ(view->LayoutCount(), 2);

    int expected = 2;
    auto changes = [&](const char* what, auto&& change) {
        SCOPED_TRACE(what);
        change();
        EXPECT_EQ(view->LayoutCount(), ++expected);
    };
    changes("rectangle", [&] { view->Setup(0, {0, 0, 1080, 1920}, 30, 4, true); });
    changes("line count", [&] { view->Setup(0, {0, 0, 1080, 1920}, 12, 4, true); });
    changes("character set", [&] { view->Setup(5, {0, 0, 1080, 1920}, 12, 4, true); });
    changes("chords per row", [&] { view->Setup(5, {0, 0, 1080, 1920}, 12, 3, true); });
    changes("draw text", [&] { view->Setup(5, {0, 0, 1080, 1920}, 12, 3, false); });
    changes("lyrics rebuilt", [&] {
        model.lines[2].text = "Another line";
        view->Setup(5, {0, 0, 1080, 1920}, 12, 3, false);
    });
    changes("chords rebuilt", [&] {
        model.chords.push_back(MakeChord("Am", 5000));
        view->Setup(5, {0, 0, 1080, 1920}, 12, 3, false);
    });
    view->Setup(5, {0, 0, 1080, 1920}, 12, 3, false);
    EXPECT_EQ(view->LayoutCount(), expected);
}

TEST_F(KaraokeSetup, ASongLoadedAgainWithTheSameLyricsGetsItsSyncTrackBack)
{
    AddLines(4);
    model.chords = {MakeChord("C", 4000)};
    const Rect rect{0, 0, 768, 1024};
    auto view = MakeView(4, 18, 4, rect);
    ASSERT_TRUE(gSongStore->slots[0].tracks[kSyncTrack].inUse);
    ResetSong();  // what a load does to slot 0
    gSongLoaded = true;
    ASSERT_FALSE(gSongStore->slots[0].tracks[kSyncTrack].inUse);
    view->Setup(0, rect, 18, 4, true);
    EXPECT_EQ(view->LayoutCount(), 2);
    EXPECT_TRUE(gSongStore->slots[0].tracks[kSyncTrack].inUse);
}
