#pragma once
// How a lyrics view divides itself into rows for a display type, a line
// count and the chord option: the drawer's line count, the chord rows at the
// bottom, the row of the current line (the centre row for the centred view)
// and the rows that show lyrics. One table of the per-type rules, so that
// every view class sets itself up the same way.

#include <cstdint>

// The `KaraokeDisplayType` setting.
enum KaraokeDisplayType : int {
    kKaraokeOneLine = 0,
    kKaraokeTwoLines = 1,
    kKaraokeTwoLinesSwapped = 2,
    kKaraokeFourLinesSwapped = 3,
    kKaraokeFullPage = 4,
    kKaraokeFullPageCentered = 5,
};
inline constexpr int kKaraokeDisplayTypeCount = 6;

// The ranges stored settings are held to before a view uses them (the
// settings file is user-editable): the portrait picker's line counts, and
// chords per row up to what one row can show.
inline constexpr int kMinKaraokeLines = 1;
inline constexpr int kMaxKaraokeLines = 30;
inline constexpr int kMaxChordsPerRow = 7;

// A display type the program knows; anything else shows the full page.
int ValidKaraokeDisplayType(int type);
int ValidKaraokeLineCount(int lines);
int ValidChordsPerRow(int chordsPerRow);

// The fewest lines a view of the type needs before it shows chords.
int MinLinesForChords(int type);
// Chord rows for a view of n lines: 1 below 8 lines, else 2; none for the
// four-line and page types at 5 lines or fewer.
int ChordRowsForLineCount(int type, int n);

struct KaraokeRowPlan {
    int lineCount = 1;   // rows the drawer divides the view into, and the layout's line count
    int chordRows = 0;   // stored even when chords are off (the page view's page length uses it)
    bool chordsOn = false;
    int currentRow = 0;  // line views: the current line's row; centred view: the centre row
    int shownLines = 1;  // rows that show lyrics in the centred view (odd); the line count otherwise
};

// The rows of a view of the type for `lines` lines. Chords show when the row
// holds any (chordsPerRow != 0), the song has chords and the view is tall
// enough. Arguments must already be valid (see the Valid... functions).
KaraokeRowPlan PlanKaraokeRows(int type, int lines, int chordsPerRow, bool songHasChords);
