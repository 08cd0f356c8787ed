#pragma once
// Colour maths and the generated images of the colour picker. All on 32-bit
// floats, hues in 0..1 except where a function takes degrees.

#include "platform/graphics/Image.h"

#include <array>
#include <memory>

float ClampFloat(float low, float value, float high);

struct RGBFactors {
    float red, green, blue;
};
// The channels 0..1 of the fully saturated, fully bright colour of the hue.
RGBFactors HueToRGBFactors(float hueDegrees);

// Brightness is the largest channel. With `keepHue`, a colour that has no hue
// of its own (black, a grey) leaves `hue` (and, for black, `saturation`) as
// they were, and a hue that differs from the old one by exactly 1 (red at 0
// against red at 1) keeps the old one, so the hue bar does not jump.
void ConvertRGBToHSB(float red, float green, float blue, bool keepHue, float* hue, float* saturation,
                     float* brightness);

// The channels 0..1 of a hue (0..1), saturation and brightness, as the images draw it.
RGBFactors HSBToRGB(float hue, float saturation, float brightness);

// The 256 x 256 square: saturation growing to the right, brightness upwards,
// for a hue in degrees. Null when the pixels cannot be had.
std::shared_ptr<gfx::Image> MakeSaturationBrightnessImage(float hueDegrees);

// A 256 x 1 ramp of one component (0 hue, 1 saturation, 2 brightness) from 0
// to 1, the other two as given in `hsb`. Null for another index.
std::shared_ptr<gfx::Image> MakeColorBarImage(int index, std::array<float, 3> hsb);
