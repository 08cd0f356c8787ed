#pragma once
// The line-oriented display types: one line, two lines, two lines swapped
// (the current line alternates between the rows) and four lines swapped (a
// block of four rows filled two lines at a time).

#include "player/karaoke/PKaraokeViewBase.h"

class PKaraokeLineView final : public PKaraokeViewBase {
public:
    PKaraokeLineView(const KaraokeViewContext& context, int type, void* hostView, const Rect& rect)
        : PKaraokeViewBase(context, type, hostView, rect)
    {
    }

    void DrawRows(KaraokeRowSink& sink, int32_t tick) override;
    // The rows at the tick, one per line of the view.
    std::vector<KaraokeTextItem> CollectItems(int32_t tick) const;
    int CurrentLineRow() const { return mCurrentRow; }

private:
    void DidLayout(const KaraokeRowPlan& plan) override { mCurrentRow = plan.currentRow; }
    bool KeepsEmptyLines() const override { return false; }

    int mCurrentRow = 2;
};
