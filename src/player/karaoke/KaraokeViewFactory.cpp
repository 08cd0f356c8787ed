/*
 * Chooses the lyrics view class for a display type, with the line view serving every type that is
 * not a page.
 */
#include "player/karaoke/PKaraokeCenterLineView.h"
#include "player/karaoke/PKaraokeLineView.h"
#include "player/karaoke/PKaraokePageView.h"

std::unique_ptr<PKaraokeViewBase> CreateKaraokeView(const KaraokeViewContext& context, int type,
                                                    MyKaraokeView* hostView, const Rect& rect)
{
    switch (ValidKaraokeDisplayType(type)) {
    case kKaraokeFullPageCentered:
        return std::make_unique<PKaraokeCenterLineView>(context, kKaraokeFullPageCentered, hostView, rect);
    case kKaraokeFullPage:
        return std::make_unique<PKaraokePageView>(context, kKaraokeFullPage, hostView, rect);
    default:
        // An out-of-range type has already become the full page, so `type` is 0 to 3 here.
        return std::make_unique<PKaraokeLineView>(context, type, hostView, rect);
    }
}
