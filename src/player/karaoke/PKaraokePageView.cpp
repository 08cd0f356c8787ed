#include "player/karaoke/PKaraokePageView.h"

#include "songmodel/MusicNames.h"

#include <algorithm>

namespace {

constexpr size_t kPageStartsReserved = 50;

bool IsBlank(const CKaraokeLine& line) { return IsBlankString(line.text); }

// The second line of a title that the layout wrapped: an information line
// continuing the one before it.
bool ContinuesTitle(const std::vector<CKaraokeLine>& lines, size_t i)
{
    if (i < 2) return false;  // the line before must not be the list's first
    const CKaraokeLine& line = lines[i];
    const CKaraokeLine& previous = lines[i - 1];
    return line.info && !IsBlank(line) && previous.info && !IsBlank(previous) && previous.tick == line.tick;
}

// The earliest line before `p`, within `limit` lines, of the lyric line that
// `p` continues; `p` itself when it starts one.
size_t FirstPieceOf(const std::vector<CKaraokeLine>& lines, size_t p, int limit)
{
    size_t first = p;
    for (int steps = 0; first > 0 && steps < limit; ++steps) {
        const CKaraokeLine& before = lines[first - 1];
        // Pieces split at spaces keep their line's tick; pieces wrapped at
        // syllables start at their own, but are marked as continuations.
        bool samePiece = before.tick == lines[p].tick || lines[first].wrapped;
        if (before.info || IsBlank(before) || !samePiece) break;
        --first;
    }
    return first;
}

} // namespace

std::vector<KaraokePageStart> PKaraokePageView::ComputePageStarts(const std::vector<CKaraokeLine>& lines,
                                                                  size_t start, int linesPerPage)
{
    std::vector<KaraokePageStart> starts;
    starts.reserve(kPageStartsReserved);
    const size_t n = size_t(std::max(1, linesPerPage));
    const size_t last = lines.empty() ? 0 : lines.size() - 1;
    for (size_t p = start; p < lines.size();) {
        size_t s = p;
        if (p != 0) s = FirstPieceOf(lines, p, int(n) - 1);
        if (s == p && ContinuesTitle(lines, s)) {
            // A title's second line opens no page: the page starts at the
            // title's first line, so no line of it is left off every page.
            // It stays after the previous page's start, so pages advance.
            const size_t floor = starts.empty() ? start : size_t(starts.back().line) + 1;
            while (s > floor && ContinuesTitle(lines, s)) --s;
        } else if (s == p) {
            while (s != last && IsBlank(lines[s])) ++s;
        }
        starts.push_back({lines[s].displayTick, int(s)});
        p = s + n;
    }
    return starts;
}

void PKaraokePageView::DidLayout(const KaraokeRowPlan& plan)
{
    mPageStarts.clear();
    if (!mLines.empty()) mPageStarts = ComputePageStarts(mLines, 0, plan.lineCount - plan.chordRows);
}

std::vector<KaraokeTextItem> PKaraokePageView::CollectItems(int32_t tick) const
{
    size_t page = 0;
    while (page + 1 < mPageStarts.size() && mPageStarts[page + 1].tick <= tick) ++page;
    const size_t first = mPageStarts.empty() ? 0 : size_t(mPageStarts[page].line);

    std::vector<KaraokeTextItem> items(static_cast<size_t>(mLineCount));
    const int pageRows = mLineCount - mChordRows;
    for (int row = 0; row < mLineCount && first + size_t(row) < mLines.size(); ++row) {
        const CKaraokeLine& line = mLines[first + size_t(row)];
        if (row < pageRows) {
            items[size_t(row)] = {line.text, SungCharacterCount(line, tick), line.info != 0};
        } else {
            // The next page's first lines, shown ahead (or hidden under the chord rows).
            items[size_t(row)] = {line.text, KaraokeTextItem::kNotCurrentLine, false};
        }
    }
    return items;
}
