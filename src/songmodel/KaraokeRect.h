#pragma once

#include <cstdint>

// A lyrics view's rectangle in points, as the karaoke layout and drawing
// hand it around: top, left, bottom, right.
struct Rect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};
