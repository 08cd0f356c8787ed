#include "player/karaoke/KaraokeRowPlan.h"

#include <algorithm>

namespace {

enum class ViewKind { Lines, Page, Centered };

// A line view shows `textRows` lines around its current line. Without chords
// its line count is made odd (one line, so the line sits on the middle row)
// or even (two and four lines) by `parityStep`.
struct TypeRule {
    ViewKind kind;
    int minLinesForChords;
    int textRows;
    int minLines;
    bool oddLineCount;
    int parityStep;
};

constexpr TypeRule kTypeRules[kKaraokeDisplayTypeCount] = {
    {ViewKind::Lines, 2, 1, 1, true, -1},    // One Line
    {ViewKind::Lines, 3, 2, 1, false, +1},   // Two Lines
    {ViewKind::Lines, 3, 2, 1, false, +1},   // Two Lines - Swapped
    {ViewKind::Lines, 5, 4, 4, false, +1},   // Four Lines - Swapped
    {ViewKind::Page, 3, 0, 1, false, 0},     // Full Page
    {ViewKind::Centered, 4, 0, 1, true, -1}, // Full Page - Centered Text
};

const TypeRule& RuleOf(int type) { return kTypeRules[ValidKaraokeDisplayType(type)]; }

KaraokeRowPlan PlanLineView(const TypeRule& rule, int type, int b, bool chordsOn)
{
    const int d = rule.textRows;
    const int m = std::max(b, rule.minLines);
    const bool odd = m % 2 != 0;
    const int e = !chordsOn && odd != rule.oddLineCount ? m + rule.parityStep : m;

    KaraokeRowPlan plan;
    plan.lineCount = e;
    plan.shownLines = e;
    plan.currentRow = (e - d) / 2;
    if (chordsOn && e >= rule.minLinesForChords) {
        plan.chordsOn = true;
        plan.chordRows = std::max(1, ChordRowsForLineCount(type, b));
        // Up from the middle, so that the current line stays clear of the chord rows.
        plan.currentRow = std::max(0, std::min((e - d) / 2, b - d - (e - d) / 2 - 1));
    } else {
        plan.chordRows = ChordRowsForLineCount(type, b);
    }
    return plan;
}

} // namespace

int ValidKaraokeDisplayType(int type)
{
    return type >= 0 && type < kKaraokeDisplayTypeCount ? type : kKaraokeFullPage;
}

int ValidKaraokeLineCount(int lines) { return std::clamp(lines, kMinKaraokeLines, kMaxKaraokeLines); }

int ValidChordsPerRow(int chordsPerRow) { return std::clamp(chordsPerRow, 0, kMaxChordsPerRow); }

int MinLinesForChords(int type) { return RuleOf(type).minLinesForChords; }

int ChordRowsForLineCount(int type, int n)
{
    type = ValidKaraokeDisplayType(type);
    if (n <= 5 && (type == kKaraokeFourLinesSwapped || type == kKaraokeFullPage || type == kKaraokeFullPageCentered))
        return 0;
    return n < 8 ? 1 : 2;
}

KaraokeRowPlan PlanKaraokeRows(int type, int lines, int chordsPerRow, bool songHasChords)
{
    const TypeRule& rule = RuleOf(type);
    const bool chordsOn = chordsPerRow != 0 && songHasChords && lines >= rule.minLinesForChords;
    const int c = ChordRowsForLineCount(type, lines);

    switch (rule.kind) {
    case ViewKind::Lines:
        return PlanLineView(rule, type, lines, chordsOn);
    case ViewKind::Page: {
        KaraokeRowPlan plan;
        plan.lineCount = lines;
        plan.shownLines = lines;
        plan.chordsOn = chordsOn;
        plan.chordRows = chordsOn ? std::max(c, 1) : c;
        return plan;
    }
    case ViewKind::Centered: {
        KaraokeRowPlan plan;
        plan.chordsOn = chordsOn;
        plan.chordRows = chordsOn ? std::max(c, 1) : 0;
        plan.shownLines = lines % 2 == 0 ? lines - 1 : lines;
        plan.lineCount = plan.chordRows + plan.shownLines;
        plan.currentRow = plan.shownLines / 2;
        return plan;
    }
    }
    return {};
}
