/*
 * Measures text for the song model with the same drawer class that draws it. Each measure owns a
 * bitmap context that stays current until the measure is destroyed, so measures must end in the
 * reverse order of their start.
 */
#include "player/karaoke/KaraokeDrawerMeasurer.h"

#include "player/karaoke/PKaraokeTextDrawer.h"

#include <algorithm>

namespace {

// An empty or reversed range still gives 1, so the bitmap never has a zero side.
float Extent(int16_t from, int16_t to) { return float(std::max(1, to - from)); }

class DrawerMeasure final : public KaraokeTextMeasure {
public:
    DrawerMeasure(const Rect& view, PKaraokeLanguage& converter, int lines)
        : mContext(view), mDrawer(mContext.Context(), view, converter, lines, nullptr, true)
    {
    }
    float TextWidth(std::string_view text) override { return mDrawer.TextWidth(text); }
    float LineSpace() const override { return float(mDrawer.TextRect().right - mDrawer.TextRect().left); }

private:
    // Must stay declared before mDrawer, which is built on its context and destroyed first.
    TextMeasureContext mContext;
    PKaraokeTextDrawer mDrawer;
};

} // namespace

TextMeasureContext::TextMeasureContext(const Rect& view)
    : x(view.left), y(view.top), width(Extent(view.left, view.right)), height(Extent(view.top, view.bottom)),
      mBitmap({width, height}, 1, gfx::PixelFormat::Gray8)
{
    gfx::PushContext(mBitmap.context());
}

TextMeasureContext::~TextMeasureContext() { gfx::PopContext(); }

std::unique_ptr<KaraokeTextMeasure> KaraokeDrawerMeasurer::BeginMeasure(const Rect& view, PKaraokeLanguage& converter,
                                                                        int lines)
{
    return std::make_unique<DrawerMeasure>(view, converter, lines);
}

void InstallKaraokeDrawerMeasurer()
{
    // Static, so the installed pointer stays valid after the return.
    static KaraokeDrawerMeasurer measurer;
    InstallKaraokeTextMeasurer(&measurer);
}
