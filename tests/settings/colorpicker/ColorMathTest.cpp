// The colour conversions and the generated images of the colour picker.

#include "settings/colorpicker/ColorMath.h"

#include <gtest/gtest.h>

namespace {

// Pins down the conversions between RGB and hue, saturation and brightness, and the two pictures
// drawn from them. The conversion tests walk tables of cases and name the case in a failure, while
// the image tests read single pixels whose values can be worked out by hand. Hue is in degrees for
// the factors and the square image, but runs from 0 to 1 in the RGB conversion and the bar image.
TEST(ColorMathTest, HueFactorsRunRoundTheCircle)
{
    struct Case {
        float degrees;
        RGBFactors f;
    } cases[] = {{0, {1, 0, 0}},     {30, {1, 0.5f, 0}}, {60, {1, 1, 0}},  {120, {0, 1, 0}}, {180, {0, 1, 1}},
                 {240, {0, 0, 1}},   {300, {1, 0, 1}},   {330, {1, 0, 0.5f}}, {360, {1, 0, 0}}};
    for (const auto& c : cases) {
        RGBFactors f = HueToRGBFactors(c.degrees);
        EXPECT_FLOAT_EQ(f.red, c.f.red) << c.degrees;
        EXPECT_FLOAT_EQ(f.green, c.f.green) << c.degrees;
        EXPECT_FLOAT_EQ(f.blue, c.f.blue) << c.degrees;
    }
}

TEST(ColorMathTest, RGBToHSBKeepsTheHueOfColoursThatHaveNone)
{
    // With keep set, a component the colour does not define stays as it was: grey has no hue but a
    // saturation of 0, black has neither. Red fits hue 0 and hue 1 alike, so an old 1 stays.
    struct Case {
        const char* what;
        float r, g, b;
        bool keep;
        float oldHue, oldSat;
        float hue, sat, bright;
    } cases[] = {
        {"red", 1, 0, 0, false, 0.5f, 0.5f, 0, 1, 1},
        {"green", 0, 1, 0, false, 0, 0, 1 / 3.0f, 1, 1},
        {"blue dimmed", 0, 0, 0.5f, false, 0, 0, 2 / 3.0f, 1, 0.5f},
        {"magenta-red wraps", 1, 0, 0.5f, false, 0, 0, 1 - 1 / 12.0f, 1, 1},
        {"grey drops the hue", 0.5f, 0.5f, 0.5f, false, 0.3f, 0.7f, 0, 0, 0.5f},
        {"grey keeps the hue", 0.5f, 0.5f, 0.5f, true, 0.3f, 0.7f, 0.3f, 0, 0.5f},
        {"black drops both", 0, 0, 0, false, 0.3f, 0.7f, 0, 0, 0},
        {"black keeps both", 0, 0, 0, true, 0.3f, 0.7f, 0.3f, 0.7f, 0},
        {"red keeps the hue at 1", 1, 0, 0, true, 1, 0, 1, 1, 1},
        {"red without the flag is 0", 1, 0, 0, false, 1, 0, 0, 1, 1},
        {"another hue replaces 1", 0, 1, 0, true, 1, 0, 1 / 3.0f, 1, 1},
    };
    for (const auto& c : cases) {
        // Hue and saturation go in with the old values, since the conversion may leave them as
        // they are; brightness starts at -1, outside its range, so a case fails if it is not
        // written.
        float h = c.oldHue, s = c.oldSat, v = -1;
        ConvertRGBToHSB(c.r, c.g, c.b, c.keep, &h, &s, &v);
        EXPECT_FLOAT_EQ(h, c.hue) << c.what;
        EXPECT_FLOAT_EQ(s, c.sat) << c.what;
        EXPECT_FLOAT_EQ(v, c.bright) << c.what;
    }
}

TEST(ColorMathTest, SquareImageIsGreyOnTheLeftThePureHueTopRightAndDarkAtTheBottom)
{
    auto image = MakeSaturationBrightnessImage(120);  // green
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 256);
    EXPECT_EQ(image->pixelHeight(), 256);
    // Adding 0.5 before the cut to int rounds to the nearest byte, so a float just under 126 / 255
    // still reads as 126.
    auto px = [&](int x, int y) {
        gfx::Color c = image->pixelColor(x, y);
        return std::array<int, 3>{int(c.red() * 255 + 0.5f), int(c.green() * 255 + 0.5f), int(c.blue() * 255 + 0.5f)};
    };
    EXPECT_EQ(px(0, 0), (std::array<int, 3>{254, 254, 254}));   // 255 x 255 / 256
    EXPECT_EQ(px(255, 0), (std::array<int, 3>{0, 254, 0}));
    EXPECT_EQ(px(0, 128), (std::array<int, 3>{126, 126, 126}));  // 255 x 127 / 256
    EXPECT_EQ(px(255, 255), (std::array<int, 3>{0, 0, 0}));
    // Halfway across, red and blue are half gone: T = 255 - 128 x 255 / 255.
    EXPECT_EQ(px(128, 0), (std::array<int, 3>{126, 254, 126}));
}

TEST(ColorMathTest, BarImageVariesOneComponent)
{
    auto spectrum = MakeColorBarImage(0, {0, 1, 1});
    ASSERT_TRUE(spectrum);
    EXPECT_EQ(spectrum->pixelWidth(), 256);
    EXPECT_EQ(spectrum->pixelHeight(), 1);
    EXPECT_EQ(spectrum->pixelColor(0, 0), gfx::Color(1, 0, 0));
    EXPECT_EQ(spectrum->pixelColor(255, 0), gfx::Color(1, 0, 0));  // hue 1 is red again
    EXPECT_EQ(spectrum->pixelColor(85, 0), gfx::Color(0, 1, 0));    // 85 / 255 = a third
    // Brightness ramp of a half-saturated blue: black at the start, full at the end.
    auto ramp = MakeColorBarImage(2, {2 / 3.0f, 0.5f, 0});
    ASSERT_TRUE(ramp);
    EXPECT_EQ(ramp->pixelColor(0, 0), gfx::Color(0, 0, 0));
    // Red and green are 255 x (1 - 0.5) = 127.5, cut to 127. The brightness of 0 passed in has no
    // effect, as the bar varies that component itself.
    EXPECT_EQ(ramp->pixelColor(255, 0), gfx::Color::rgb255(127, 127, 255));
    // Index 3 names no component, and the result is a null image rather than a default one.
    EXPECT_FALSE(MakeColorBarImage(3, {0, 0, 0}));
}

} // namespace
