#pragma once
// A colour as the drawing code uses it: red, green, blue and alpha floats in
// 0..1, or a pattern that tiles an image (a view background made from an
// image). Only plain colours have components; ask `getRGBA` before reading them.

#include <memory>

namespace gfx {

class Image;

class Color {
public:
    Color() = default;  // transparent black (the "clear" colour)
    Color(float r, float g, float b, float a = 1) : r_(r), g_(g), b_(b), a_(a) {}

    static Color rgba(float r, float g, float b, float a = 1) { return {r, g, b, a}; }
    // 0..255 components, as colour tables in code are often written.
    static Color rgb255(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
    static Color white(float w = 1, float a = 1) { return {w, w, w, a}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {}; }
    // Hue, saturation and brightness in 0..1 (a hue of 1 is red again, as 0).
    static Color hsb(float hue, float saturation, float brightness, float alpha = 1);
    // Tiles the image from the origin of the space it fills.
    static Color pattern(std::shared_ptr<const Image> image);

    // True and the components for a plain colour; false (outputs untouched) for a pattern.
    bool getRGBA(float* r, float* g, float* b, float* a) const;
    bool isPattern() const { return pattern_ != nullptr; }
    const std::shared_ptr<const Image>& patternImage() const { return pattern_; }

    // Components of a plain colour (0 for a pattern); use after getRGBA said yes.
    float red() const { return r_; }
    float green() const { return g_; }
    float blue() const { return b_; }
    float alpha() const { return pattern_ ? 1.0f : a_; }

    Color withAlpha(float a) const;

    bool operator==(const Color& o) const
    {
        return r_ == o.r_ && g_ == o.g_ && b_ == o.b_ && a_ == o.a_ && pattern_ == o.pattern_;
    }

private:
    float r_ = 0, g_ = 0, b_ = 0, a_ = 0;
    std::shared_ptr<const Image> pattern_;
};

} // namespace gfx
