/*
 * Converts between RGB and HSB and paints the picker's images pixel by pixel from the same
 * conversions. HueToRGBFactors is the base: HSBToRGB scales its result for the colour bars, while
 * the square image blends from it in integer steps. Nothing is kept between calls.
 */
#include "settings/colorpicker/ColorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

namespace {

constexpr int kSide = 256;
constexpr int kBytesPerRow = kSide * 4;

// 32-bit native-endian words with the top byte unused: on this host the
// bytes of a pixel are blue, green, red, unused.
void PutPixel(uint8_t* p, int red, int green, int blue)
{
    p[0] = uint8_t(blue);
    p[1] = uint8_t(green);
    p[2] = uint8_t(red);
    p[3] = 0xFF;
}

} // namespace

// A NaN fails both comparisons and comes back unchanged.
float ClampFloat(float low, float value, float high)
{
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

RGBFactors HueToRGBFactors(float hueDegrees)
{
    // Each 60 degrees is one sector in which a single channel ramps. For 90 degrees s is 1.5 and x
    // is 0.5, giving {0.5, 1, 0}; 360 falls through to the last return with x 0, which is red
    // again.
    float s = hueDegrees / 60;
    float x = 1 - std::fabs(std::fmod(s, 2.0f) - 1);
    if (s < 1) return {1, x, 0};
    if (s < 2) return {x, 1, 0};
    if (s < 3) return {0, 1, x};
    if (s < 4) return {0, x, 1};
    if (s < 5) return {x, 0, 1};
    return {1, 0, x};
}

void ConvertRGBToHSB(float red, float green, float blue, bool keepHue, float* hue, float* saturation,
                     float* brightness)
{
    float max = std::max({red, green, blue});
    float min = std::min({red, green, blue});
    *brightness = max;
    // Black must leave here, because the saturation below divides by max.
    if (max == 0) {
        if (!keepHue) *saturation = *hue = 0;
        return;
    }
    *saturation = (max - min) / max;
    // A grey has d equal to 0, which the hue formulas divide by.
    if (*saturation == 0) {
        if (!keepHue) *hue = 0;
        return;
    }
    float d = max - min;
    float h;
    if (red == max)
        h = (green - blue) / d;
    else if (green == max)
        h = 2 + (blue - red) / d;
    else
        h = 4 + (red - green) / d;
    h /= 6;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5, then -0.083, and wraps to
    // about 0.917.
    if (h < 0) h += 1;
    // Compares with the caller's old value, so with keepHue the hue must be initialised before the
    // call. Saturation and brightness are already written by now.
    if (keepHue && std::fabs(h - *hue) == 1) return;
    *hue = h;
}

RGBFactors HSBToRGB(float hue, float saturation, float brightness)
{
    RGBFactors f = HueToRGBFactors(hue * 360);
    auto channel = [&](float factor) { return brightness * (1 - saturation + saturation * factor); };
    return {channel(f.red), channel(f.green), channel(f.blue)};
}

std::shared_ptr<gfx::Image> MakeSaturationBrightnessImage(float hueDegrees)
{
    std::vector<uint8_t> pixels;
    try {
        pixels.resize(size_t(kBytesPerRow) * kSide);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    RGBFactors f = HueToRGBFactors(hueDegrees);
    // How far each channel falls from white at full saturation. Hue 0 gives {0, 255, 255}, so
    // column 51 starts at (255, 204, 204) and column 255 at (255, 0, 0).
    const int k[3] = {int(255 * (1 - f.red)), int(255 * (1 - f.green)), int(255 * (1 - f.blue))};
    for (int x = 0; x < kSide; ++x) {
        int top[3];
        for (int c = 0; c < 3; ++c) top[c] = 255 - x * k[c] / 255;
        // Row 0 is the top and the brightest; the factor reaches 0 at row 255, so the bottom row
        // is black.
        for (int n = 0; n < kSide; ++n)
            PutPixel(&pixels[size_t(n) * kBytesPerRow + size_t(x) * 4], top[0] * (255 - n) / 256,
                     top[1] * (255 - n) / 256, top[2] * (255 - n) / 256);
    }
    return gfx::Image::fromPixels(kSide, kSide, pixels.data(), kBytesPerRow, gfx::PixelFormat::Rgb24);
}

std::shared_ptr<gfx::Image> MakeColorBarImage(int index, std::array<float, 3> hsb)
{
    if (index < 0 || index > 2) return nullptr;
    uint8_t row[kBytesPerRow];
    for (int i = 0; i < kSide; ++i) {
        // The array was passed by value, so overwriting this component does not touch the caller's
        // colour.
        hsb[size_t(index)] = i / 255.0f;
        RGBFactors c = HSBToRGB(hsb[0], hsb[1], hsb[2]);
        PutPixel(&row[i * 4], int(c.red * 255), int(c.green * 255), int(c.blue * 255));
    }
    return gfx::Image::fromPixels(kSide, 1, row, kBytesPerRow, gfx::PixelFormat::Rgb24);
}
