/*
 * Turns an XWD dump or a PNG file into one form, unpadded rows of 0xRRGGBB pixels, so that
 * pictures from either source can be cropped, saved and compared. ReadXwd checks the header and
 * the total size before it touches a pixel, then takes the channels apart by the masks the dump
 * carries. Both readers return nullopt on failure. The pixel list must hold width times height
 * entries, since at() indexes it unchecked.
 */
#include "support/e2e/ScreenImage.h"

#include <algorithm>
#include <bit>
#include <cairo.h>
#include <cstdlib>

namespace e2e {
namespace {

constexpr uint32_t kXwdVersion = 7;
constexpr uint32_t kZPixmap = 2;
constexpr size_t kHeaderWords = 25;
constexpr size_t kColorEntryBytes = 12;

uint32_t BigEndian32(std::string_view b, size_t at)
{
    auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[at + i])); };
    return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

// A channel of a pixel value by its mask, scaled to 8 bits.
uint32_t Channel(uint32_t value, uint32_t mask)
{
    // An absent mask would otherwise lead to a shift by 32 and a division by zero.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t max = mask >> shift;
    // An 8-bit channel passes unchanged; a 10-bit one shrinks, so 512 of 1023 becomes 127, rounded
    // down.
    return ((value & mask) >> shift) * 255 / max;
}

} // namespace

ScreenImage ScreenImage::crop(int x, int y, int w, int h) const
{
    ScreenImage out;
    // Both edges are clamped, not the size: x = -10 with w = 50 on a picture 100 wide gives
    // columns 0 to 39. A rectangle wholly outside gives an empty picture.
    const int x0 = std::clamp(x, 0, width), y0 = std::clamp(y, 0, height);
    const int x1 = std::clamp(x + w, 0, width), y1 = std::clamp(y + h, 0, height);
    out.width = x1 - x0;
    out.height = y1 - y0;
    for (int row = y0; row < y1; ++row)
        for (int col = x0; col < x1; ++col) out.pixels.push_back(at(col, row));
    return out;
}

bool ScreenImage::writePNG(const std::string& path) const
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Cairo wants a flush before its pixels are touched directly and a dirty mark afterwards, or
    // it may work from stale contents. Rows are stepped by the stride, which may exceed the width.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) reinterpret_cast<uint32_t*>(data + y * stride)[x] = at(x, y);
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

std::optional<ScreenImage> ReadXwd(std::string_view b, std::string& error)
{
    auto fail = [&error](const char* why) {
        error = why;
        return std::nullopt;
    };
    if (b.size() < kHeaderWords * 4) return fail("shorter than an XWD header");
    uint32_t h[kHeaderWords];
    // The header words are read as big-endian whatever the byte order of the pixels, which has a
    // field of its own.
    for (size_t i = 0; i < kHeaderWords; ++i) h[i] = BigEndian32(b, i * 4);
    const uint32_t headerSize = h[0], version = h[1], format = h[2], width = h[4], height = h[5];
    const uint32_t byteOrder = h[7], bitsPerPixel = h[11], bytesPerLine = h[12];
    const uint32_t red = h[14], green = h[15], blue = h[16], colors = h[19];
    if (version != kXwdVersion || format != kZPixmap) return fail("not a version 7 ZPixmap dump");
    if (bitsPerPixel != 32 && bitsPerPixel != 24) return fail("not 24 or 32 bits per pixel");
    // The header's stated size also covers the window name behind the fixed words, so the colour
    // table is found from it and not from kHeaderWords.
    const size_t start = headerSize + static_cast<size_t>(colors) * kColorEntryBytes;
    // Rows may be padded but not shorter than their pixels. The loops below index the dump
    // unchecked and rely on this test.
    if (width == 0 || height == 0 || bytesPerLine < width * (bitsPerPixel / 8) ||
        b.size() < start + static_cast<size_t>(bytesPerLine) * height)
        return fail("the pixels do not fit the dump");
    ScreenImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.reserve(static_cast<size_t>(width) * height);
    const size_t bytes = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = start + static_cast<size_t>(y) * bytesPerLine + x * bytes;
            uint32_t v = 0;
            for (size_t i = 0; i < bytes; ++i) {
                const uint32_t byte = static_cast<unsigned char>(b[at + i]);
                // Byte order 0 puts the lowest byte first: the bytes 11 22 33 give 0x332211, and
                // 0x112233 in the other order.
                v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
            }
            image.pixels.push_back(Channel(v, red) << 16 | Channel(v, green) << 8 | Channel(v, blue));
        }
    }
    return image;
}

std::optional<ScreenImage> ReadPNG(const std::string& path)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return std::nullopt;
    }
    ScreenImage image;
    image.width = cairo_image_surface_get_width(s);
    image.height = cairo_image_surface_get_height(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
    cairo_surface_destroy(s);
    return image;
}

size_t CountDifferentPixels(const ScreenImage& a, const ScreenImage& b, int tolerance)
{
    // The larger count stands for a complete mismatch: an empty picture against one of 100 x 50
    // gives 5000.
    if (a.width != b.width || a.height != b.height) return std::max(a.pixels.size(), b.pixels.size());
    size_t n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xFF) - static_cast<int>((b.pixels[i] >> shift) & 0xFF)) >
                tolerance) {
                ++n;
                // A pixel counts once, however many of its channels are off.
                break;
            }
    return n;
}

bool IsGrey(uint32_t pixel, int level, int tolerance)
{
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>(pixel >> shift & 0xFF) - level) > tolerance) return false;
    return true;
}

} // namespace e2e
