#pragma once
// "Full Page - Centered Text": scrolls a line at a time with the current line
// on the middle row; the rows above and below fade towards the edges.

#include "player/karaoke/PKaraokeViewBase.h"

class PKaraokeCenterLineView final : public PKaraokeViewBase {
public:
    PKaraokeCenterLineView(const KaraokeViewContext& context, int type, MyKaraokeView* hostView,
                     const Rect& rect)
        : PKaraokeViewBase(context, type, hostView, rect)
    {
    }

    void DrawRows(KaraokeRowSink& sink, int32_t tick) override;
    int CenterRow() const { return mCenterRow; }
    int ShownLines() const { return mShownLines; }
    const std::vector<float>& Weights() const { return mWeights; }
    // The colours of a shown row: faded by its weight, and the centre row's
    // text still to sing in the colour the others show ahead in.
    CKaraokeColors WeightedColors(int row) const;

private:
    // The shown rows at the tick, the current line on the centre row.
    std::vector<KaraokeTextItem> CollectItems(int32_t tick) const override;
    void DidLayout(const KaraokeRowPlan& plan) override;
    void DrawWeightedLines(KaraokeRowSink& sink, const std::vector<KaraokeTextItem>& items, int32_t tick) const;

    int mCenterRow = 0;
    std::vector<float> mWeights;
};

// n values rising from 0 to 1 at the middle (i / (n / 2)) and falling again;
// returns the mean (1 + the sum) / n, and with `normalise` divides every value
// by it and returns 1.
float MakeTriangleWindow(float* values, int n, bool normalise);
