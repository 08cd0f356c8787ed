#include "player/karaoke/PKaraokeLineView.h"

namespace {

// What a row shows of a line: its sung part, all of it still to sing, or the
// whole line ahead in one colour.
enum class Show { Sung, ToSing, Ahead };

struct BlockRow {
    int offset;  // from the current line
    Show show;
};

// The four-line type's rows A-D by the current line's place in its block of
// four: the half it is in shows it and its neighbour, the other half
// already the two lines after them.
constexpr BlockRow kFourLineBlocks[4][4] = {
    {{0, Show::Sung}, {1, Show::ToSing}, {2, Show::Ahead}, {3, Show::Ahead}},
    {{-1, Show::Sung}, {0, Show::Sung}, {1, Show::Ahead}, {2, Show::Ahead}},
    {{2, Show::Ahead}, {3, Show::Ahead}, {0, Show::Sung}, {1, Show::ToSing}},
    {{1, Show::Ahead}, {2, Show::Ahead}, {-1, Show::Sung}, {0, Show::Sung}},
};

} // namespace

std::vector<KaraokeTextItem> PKaraokeLineView::CollectItems(int32_t tick) const
{
    std::vector<KaraokeTextItem> items(static_cast<size_t>(mLineCount));
    const long n = long(CurrentLineIndex(tick));

    // Row `row` shows the line `offset` lines from the current one (nothing
    // when either is out of range).
    auto put = [&](int row, long offset, Show show, bool keepInfo = true) {
        const long index = n + offset;
        if (row < 0 || row >= mLineCount || index < 0 || index >= long(mLines.size())) return;
        const CKaraokeLine& line = mLines[size_t(index)];
        int sung = show == Show::Sung ? SungCharacterCount(line, tick)
                   : show == Show::ToSing ? 0
                                          : KaraokeTextItem::kNotCurrentLine;
        items[size_t(row)] = {line.text, sung, keepInfo && line.info != 0};
    };
    const int r = mCurrentRow;

    switch (mType) {
    case kKaraokeOneLine:
        put(r, 0, Show::Sung);
        break;
    case kKaraokeTwoLines:
        put(r, 0, Show::Sung);
        put(r + 1, 1, Show::Ahead);
        break;
    case kKaraokeTwoLinesSwapped:
        // The current line alternates between the rows, the next one takes the other.
        if (n % 2 == 0) {
            put(r, 0, Show::Sung);
            put(r + 1, 1, Show::Ahead);
        } else {
            put(r, 1, Show::Ahead, false);
            put(r + 1, 0, Show::Sung);
        }
        break;
    case kKaraokeFourLinesSwapped:
        for (int row = 0; row < 4; ++row) {
            const BlockRow& b = kFourLineBlocks[n % 4][row];
            put(r + row, b.offset, b.show);
        }
        break;
    default:
        break;
    }
    return items;
}
