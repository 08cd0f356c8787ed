#include "platform/graphics/Color.h"

namespace gfx {

Color Color::pattern(std::shared_ptr<const Image> image)
{
    Color c;
    c.a_ = 1;
    c.pattern_ = std::move(image);
    return c;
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
