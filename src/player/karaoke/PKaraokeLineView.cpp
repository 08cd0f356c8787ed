#include "player/karaoke/PKaraokeLineView.h"

namespace {

constexpr int kBlockRows = 4;  // rows A-D of the four-line type

} // namespace

void PKaraokeLineView::DrawRows(KaraokeRowSink& sink, int32_t tick)
{
    DrawTextItems(sink, CollectItems(tick), tick);
}

std::vector<KaraokeTextItem> PKaraokeLineView::CollectItems(int32_t tick) const
{
    std::vector<KaraokeTextItem> items;
    if (!HasLyricsToShow()) {
        FillPlaceholderLines(items, mLineCount);
        return items;
    }
    items.assign(size_t(mLineCount), KaraokeTextItem{});
    const size_t n = CurrentLineIndex(tick);

    // Row `row` shows line `index` (nothing when either is out of range).
    auto put = [&](int row, size_t index, int sung, bool keepInfo = true) {
        if (row < 0 || row >= mLineCount || index >= mLines.size()) return;
        const CKaraokeLine& line = mLines[index];
        items[size_t(row)] = {line.text, sung, keepInfo && line.info != 0};
    };
    auto sungOf = [&](size_t index) { return index < mLines.size() ? SungCharacterCount(mLines[index], tick) : 0; };
    const int r = mCurrentRow;
    const int ahead = KaraokeTextItem::kNotCurrentLine;

    switch (mType) {
    case kKaraokeOneLine:
        put(r, n, sungOf(n));
        break;
    case kKaraokeTwoLines:
        put(r, n, sungOf(n));
        put(r + 1, n + 1, ahead);
        break;
    case kKaraokeTwoLinesSwapped:
        if (n % 2 == 0) {
            put(r, n, sungOf(n));
            put(r + 1, n + 1, ahead);
        } else {
            put(r, n + 1, ahead, false);
            put(r + 1, n, sungOf(n));
        }
        break;
    case kKaraokeFourLinesSwapped: {
        // The current line's place in a block of four: the half it is in shows
        // it and its neighbour, the other half already the two lines after.
        const int a = r, b = r + 1, c = r + 2, d = r + 3;
        switch (n % kBlockRows) {
        case 0:
            put(a, n, sungOf(n));
            put(b, n + 1, 0);
            put(c, n + 2, ahead);
            put(d, n + 3, ahead);
            break;
        case 1:
            put(a, n - 1, sungOf(n - 1));
            put(b, n, sungOf(n));
            put(c, n + 1, ahead);
            put(d, n + 2, ahead);
            break;
        case 2:
            put(c, n, sungOf(n));
            put(d, n + 1, 0);
            put(a, n + 2, ahead);
            put(b, n + 3, ahead);
            break;
        default:
            put(c, n - 1, sungOf(n - 1));
            put(d, n, sungOf(n));
            put(a, n + 1, ahead);
            put(b, n + 2, ahead);
            break;
        }
        break;
    }
    default:
        break;
    }
    return items;
}
