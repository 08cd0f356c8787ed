/*
 * Draws lyrics with the current line on a fixed middle row and the others dimmed towards the
 * edges. The layout step sets the centre row and one weight per shown row, which drawing then
 * relies on. For each drawing the lines around the tick are collected, and every non-empty row
 * goes to the sink right after its own colours.
 */
#include "player/karaoke/PKaraokeCenterLineView.h"

#include <algorithm>

namespace {

constexpr int kMinFadeMargin = 4;  // triangle values left off around the shown rows

} // namespace

float MakeTriangleWindow(float* values, int n, bool normalise)
{
    if (n <= 0) return 0;
    const int half = std::max(1, n / 2);
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        float v = float(i) / float(half);
        if (i > half) v = 2 - v;
        values[i] = v;
        sum += v;
    }
    // The added 1 keeps the mean above 0 even for n = 1, whose only value is 0. For n = 5 the
    // values 0, 0.5, 1, 0.5, 0 give 3 / 5 = 0.6.
    float mean = (1 + sum) / float(n);
    if (!normalise) return mean;
    for (int i = 0; i < n; ++i) values[i] /= mean;
    return 1;
}

void PKaraokeCenterLineView::DidLayout(const KaraokeRowPlan& plan)
{
    mCenterRow = plan.currentRow;
    // A triangle wider than the shown rows, so that even the top and bottom
    // rows keep some of their colour.
    int q = std::max(kMinFadeMargin, mShownLines / 3);
    // An even margin cuts equally from both ends, so the peak stays on the centre row. With 7
    // shown rows q is 4, and the 11 values leave 0.4, 0.6, 0.8, 1, 0.8, 0.6, 0.4.
    if (q % 2 != 0) ++q;
    std::vector<float> triangle(size_t(mShownLines + q));
    MakeTriangleWindow(triangle.data(), int(triangle.size()), false);
    mWeights.assign(triangle.begin() + q / 2, triangle.begin() + q / 2 + mShownLines);
}

void PKaraokeCenterLineView::DrawRows(KaraokeRowSink& sink, int32_t tick)
{
    DrawWeightedLines(sink, ItemsAt(tick), tick);
}

std::vector<KaraokeTextItem> PKaraokeCenterLineView::CollectItems(int32_t tick) const
{
    std::vector<KaraokeTextItem> items(static_cast<size_t>(mShownLines));
    const size_t current = CurrentLineIndex(tick);
    const size_t back = std::min(current, size_t(mCenterRow));
    size_t line = current - back;
    for (size_t row = size_t(mCenterRow) - back; row < items.size() && line < mLines.size(); ++row, ++line)
        items[row] = {mLines[line].text, SungCharacterCount(mLines[line], tick), mLines[line].info != 0};
    return items;
}

CKaraokeColors PKaraokeCenterLineView::WeightedColors(int row) const
{
    const float w = row >= 0 && row < int(mWeights.size()) ? mWeights[size_t(row)] : 1;
    // Fading darkens the channels and leaves alpha at 1, as the text drawer overrides alpha
    // anyway.
    auto scaled = [w](const KaraokeColor& c) { return KaraokeColor{c.red * w, c.green * w, c.blue * w, 1}; };
    CKaraokeColors colors = mColors;
    colors.colors[kKaraokeInfoColor] = scaled(mColors.colors[kKaraokeInfoColor]);
    colors.colors[kKaraokeSungColor] = scaled(mColors.colors[kKaraokeSungColor]);
    colors.colors[kKaraokeToSingColor] =
        scaled(mColors.colors[row == mCenterRow ? kKaraokeNextPageColor : kKaraokeToSingColor]);
    colors.colors[kKaraokeNextPageColor] = scaled(mColors.colors[kKaraokeNextPageColor]);
    return colors;
}

void PKaraokeCenterLineView::DrawWeightedLines(KaraokeRowSink& sink, const std::vector<KaraokeTextItem>& items,
                                               int32_t tick) const
{
    if (mDrawText) {
        for (int i = 0; i < mShownLines && i < int(items.size()); ++i) {
            const KaraokeTextItem& item = items[size_t(i)];
            if (item.text.empty()) continue;
            sink.SetColors(WeightedColors(i));
            sink.DrawLine(i, item.text, RunsOf(item));
        }
    }
    if (mChordsOn) {
        // The sink still holds the last lyric row's faded colours, so the full ones are put back
        // first.
        sink.SetColors(mColors);
        DrawChordRow(sink, mLineCount - 1, tick);
    }
}
