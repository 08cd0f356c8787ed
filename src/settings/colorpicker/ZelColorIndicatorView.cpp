/*
 * Maps between touch positions and values 0..1 on a track, and draws the round indicator. The two
 * mapping functions are inverses within the track, so the indicator lands where the finger set the
 * value.
 */
#include "settings/colorpicker/ZelColorIndicatorView.h"

#include "settings/colorpicker/ColorMath.h"

#include "platform/graphics/Context.h"

#include <cmath>

namespace {

// A control too small for its insets (a layout squeezed to 40 points or less)
// has no inset track: the whole length is the track then.
bool HasInsetTrack(float length) { return length > 2 * kColorPickerInset; }

} // namespace

float ColorTrackFraction(float position, float length)
{
    // The finite test matters because clamping would let a NaN through.
    if (!HasInsetTrack(length)) return length > 0 && std::isfinite(position) ? ClampFloat(0, position / length, 1) : 0;
    // With length 298 the track is 258 long: position 149 gives 0.5, and 10 clamps to 0.
    return ClampFloat(0, (position - kColorPickerInset) / (length - 2 * kColorPickerInset), 1);
}

float ColorTrackPosition(float fraction, float length)
{
    if (!HasInsetTrack(length)) return length > 0 ? fraction * length : 0;
    return fraction * (length - 2 * kColorPickerInset) + kColorPickerInset;
}

ZelColorIndicatorView::ZelColorIndicatorView() : View(gfx::Rect{0, 0, kColorIndicatorSize, kColorIndicatorSize})
{
    setOpaque(false);
    setUserInteractionEnabled(false);
}

void ZelColorIndicatorView::drawRect(gfx::Context& cx, gfx::Rect)
{
    const gfx::Rect b = bounds();
    const float cxm = b.midX(), cym = b.midY(), r = b.width() / 2;
    auto circle = [&](float radius) {
        cx.beginPath();
        cx.addArc(cxm, cym, radius, 0, float(2 * M_PI), false);
        cx.closePath();
    };
    cx.setFillColor(mColor);
    // At size 24 the radius is 11, so the 2-wide dark stroke ends exactly at the edge. The white
    // ring, drawn later at radius 10, covers its inner half and leaves a thin dark rim.
    circle(r - 1);
    cx.fillPath();
    cx.setLineWidth(2);
    cx.setStrokeColor(gfx::Color::black().withAlpha(0.5f));
    circle(r - 1);
    cx.strokePath();
    cx.setStrokeColor(gfx::Color::white());
    circle(r - 2);
    cx.strokePath();
}
