#pragma once
// "Full Page": the lyrics a page at a time. The page turns when the song
// reaches the next page's first line; page breaks keep wrapped lines and
// two-line titles together and do not open a page on a blank line.

#include "player/karaoke/PKaraokeViewBase.h"

struct KaraokePageStart {
    int32_t tick;  // display tick of the page's first line
    int line;      // index of that line in the view's lines
};

class PKaraokePageView final : public PKaraokeViewBase {
public:
    PKaraokePageView(const KaraokeViewContext& context, int type, MyKaraokeView* hostView,
                     const Rect& rect)
        : PKaraokeViewBase(context, type, hostView, rect)
    {
    }

    const std::vector<KaraokePageStart>& PageStarts() const { return mPageStarts; }

    // Page starts for pages of `linesPerPage` lines from line `start` on.
    static std::vector<KaraokePageStart> ComputePageStarts(const std::vector<CKaraokeLine>& lines, size_t start,
                                                           int linesPerPage);

private:
    std::vector<KaraokeTextItem> CollectItems(int32_t tick) const override;
    void DidLayout(const KaraokeRowPlan& plan) override;

    std::vector<KaraokePageStart> mPageStarts;
};
