#pragma once
// The line-oriented display types: one line, two lines, two lines swapped
// (the current line alternates between the rows) and four lines swapped (a
// block of four rows filled two lines at a time).

#include "player/karaoke/PKaraokeViewBase.h"

class PKaraokeLineView final : public PKaraokeViewBase {
public:
    PKaraokeLineView(const KaraokeViewContext& context, int type, MyKaraokeView* hostView,
                     const Rect& rect)
        : PKaraokeViewBase(context, type, hostView, rect)
    {
    }

    int CurrentLineRow() const { return mCurrentRow; }

private:
    std::vector<KaraokeTextItem> CollectItems(int32_t tick) const override;
    void DidLayout(const KaraokeRowPlan& plan) override { mCurrentRow = plan.currentRow; }
    bool KeepsEmptyLines() const override { return false; }

    int mCurrentRow = 2;
};
