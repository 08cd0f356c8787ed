/*
 * Draws a horizontal bar whose filled width follows a tweened fraction: the setter gives the
 * target to the tween, whose callback asks for a redraw, and drawing reads the fraction shown at
 * that moment.
 */
#include "platform/ui/ProgressView.h"

#include "platform/graphics/Context.h"

#include <algorithm>
#include <cmath>

namespace ui {

ProgressView::ProgressView(ProgressViewStyle style, gfx::Rect frame) : View(frame), mStyle(style)
{
    setOpaque(false);
    setUserInteractionEnabled(false);
    if (frame.height() == 0) setFrame({frame.origin, {frame.width(), 2}});
}

void ProgressView::setProgress(float p, bool animated)
{
    if (std::isnan(p)) return;
    p = std::clamp(p, 0.0f, 1.0f);
    // Skips only when the bar also shows p, so a call made while the two still differ reaches the
    // tween.
    if (p == mProgress.value() && p == mProgress.shown()) return;
    mProgress.set(p, animated, [this] { setNeedsDisplay(); });
}

void ProgressView::setProgressTintColor(std::optional<gfx::Color> c) { setDrawn(mTint, c); }

void ProgressView::setTrackTintColor(std::optional<gfx::Color> c) { setDrawn(mTrack, c); }

void ProgressView::drawRect(gfx::Context& cx, gfx::Rect)
{
    gfx::Rect b = bounds();
    if (mStyle == ProgressViewStyle::Default || mTrack) {
        cx.setFillColor(mTrack ? *mTrack : gfx::Color::white(0.72f));
        cx.fillRect(b);
    }
    cx.setFillColor(mTint ? *mTint : tintColor());
    cx.fillRect({b.x(), b.y(), b.width() * mProgress.shown(), b.height()});
}

} // namespace ui
