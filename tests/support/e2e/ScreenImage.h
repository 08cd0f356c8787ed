#pragma once
// Pictures of the screen to compare: an X display read with `xwd -root`
// (our own reader of its dump format) and the PNG a headless run writes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;   // 0xRRGGBB, row by row

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The part inside the rectangle (held to the picture).
    ScreenImage crop(int x, int y, int w, int h) const;
    bool writePNG(const std::string& path) const;
};

// An X window dump (XWD, version 7, ZPixmap, 24 or 32 bits per pixel); nullopt
// with `error` set for anything else.
std::optional<ScreenImage> ReadXwd(std::string_view bytes, std::string& error);
std::optional<ScreenImage> ReadPNG(const std::string& path);

// How many pixels differ by more than `tolerance` in any channel; pictures of
// different sizes differ everywhere.
size_t CountDifferentPixels(const ScreenImage& a, const ScreenImage& b, int tolerance = 16);

// Whether a pixel (0xRRGGBB) is the grey `level` within `tolerance` in every channel.
bool IsGrey(uint32_t pixel, int level, int tolerance);

} // namespace e2e
