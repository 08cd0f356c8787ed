/*
 * Builds plain and pattern colours and reads them back, with pattern_ deciding which kind a colour
 * is.
 */
#include "platform/graphics/Color.h"

#include <algorithm>
#include <cmath>

namespace gfx {

Color Color::pattern(std::shared_ptr<const Image> image)
{
    Color c;
    c.a_ = 1;
    // The components stay 0, so only the image tells two patterns apart in operator==.
    c.pattern_ = std::move(image);
    return c;
}

Color Color::hsb(float hue, float saturation, float brightness, float alpha)
{
    float h = hue - std::floor(hue);  // 1 and above wrap around the circle
    float s = std::clamp(saturation, 0.0f, 1.0f), v = std::clamp(brightness, 0.0f, 1.0f);
    float sector = h * 6;
    // A tiny negative hue can round to h = 1 and sector 6; the remainder brings it back to red.
    // Hue 0.5 at full saturation and brightness gives sector 3, f = 0 and {0, 1, 1}.
    int i = int(sector) % 6;
    float f = sector - std::floor(sector);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: return {v, t, p, alpha};
    case 1: return {q, v, p, alpha};
    case 2: return {p, v, t, alpha};
    case 3: return {p, q, v, alpha};
    case 4: return {t, p, v, alpha};
    default: return {v, p, q, alpha};
    }
}

bool Color::getRGBA(float* r, float* g, float* b, float* a) const
{
    if (pattern_) return false;
    if (r) *r = r_;
    if (g) *g = g_;
    if (b) *b = b_;
    if (a) *a = a_;
    return true;
}

Color Color::withAlpha(float a) const
{
    Color c = *this;
    if (!pattern_) c.a_ = a;
    return c;
}

} // namespace gfx
