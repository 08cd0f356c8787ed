#include "settings/colorpicker/ZelColorIndicatorView.h"

#include "settings/colorpicker/ColorMath.h"

#include "platform/graphics/Context.h"

#include <cmath>

float ColorTrackFraction(float position, float length)
{
    return ClampFloat(0, (position - kColorPickerInset) / (length - 2 * kColorPickerInset), 1);
}

float ColorTrackPosition(float fraction, float length)
{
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
