/*
 * Wraps a cairo image surface as a shared, read-only bitmap and derives new bitmaps from it.
 * fromPixels and loadPNG end in adoptSurface, which checks the surface and takes over the caller's
 * reference; a creation that fails yields null. resizable, and stretchable through it, share the
 * same surface and differ only in their caps. tinted and scaledToFit draw this image into a
 * temporary ImageContext and return its snapshot.
 */
#include "platform/graphics/Image.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/ImageContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace gfx {

// Takes over one reference to the surface without checking it, so callers pass only a good image
// surface and a scale above 0.
Image::Image(cairo_surface_t* surface, float scale, CapInsets caps) : surface_(surface), scale_(scale), caps_(caps) {}

// Drops this image's reference only; the pixels live on while another image made by resizable
// still holds one.
Image::~Image() { cairo_surface_destroy(surface_); }

// The caller's reference is used up even when null comes back, so the caller must not destroy the
// surface after a failure.
std::shared_ptr<Image> Image::adoptSurface(cairo_surface_t* surface, float scale)
{
    if (!surface) return nullptr;
    // Other surface types are refused because the size and pixel reads here work on image surfaces
    // only.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Written as a negation so that NaN falls back to 1 as well; size() divides by the scale.
    if (!(scale > 0)) scale = 1;
    return std::shared_ptr<Image>(new Image(surface, scale, {}));
}

std::shared_ptr<Image> Image::fromPixels(int width, int height, const void* pixels, int bytesPerRow,
                                         PixelFormat format, float scale)
{
    const int pixelBytes = format == PixelFormat::Gray8 ? 1 : 4;
    // A row of 10 Rgb24 pixels needs at least 40 bytes, one of 10 Gray8 pixels 10.
    if (width <= 0 || height <= 0 || !pixels || bytesPerRow < width * pixelBytes) return nullptr;
    cairo_format_t cf = format == PixelFormat::Gray8   ? CAIRO_FORMAT_A8
                        : format == PixelFormat::Rgb24 ? CAIRO_FORMAT_RGB24
                                                       : CAIRO_FORMAT_ARGB32;
    cairo_surface_t* s = cairo_image_surface_create(cf, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* out = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Rows are copied one by one because cairo pads its rows to its own stride, which may differ
    // from bytesPerRow.
    for (int y = 0; y < height; ++y)
        std::memcpy(out + y * stride, static_cast<const unsigned char*>(pixels) + y * bytesPerRow,
                    std::size_t(width * pixelBytes));
    // Cairo must be told that its pixels were written directly, or it may go on using what it had
    // cached.
    cairo_surface_mark_dirty(s);
    return adoptSurface(s, scale);
}

std::shared_ptr<Image> Image::loadPNG(const std::string& path, float scale)
{
    // On failure cairo returns a surface in an error state, not null, so the status is what tells;
    // that surface is destroyed like any other.
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    cairo_status_t status = cairo_surface_status(s);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::printf("cairo_image_surface_create_from_png(%s) failed: %s\n", path.c_str(), cairo_status_to_string(status));
        cairo_surface_destroy(s);
        return nullptr;
    }
    return adoptSurface(s, scale);
}

int Image::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int Image::pixelHeight() const { return cairo_image_surface_get_height(surface_); }
Size Image::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }

// The pixels are not copied: the new image holds another reference to the same surface.
std::shared_ptr<Image> Image::resizable(CapInsets caps) const
{
    Size s = size();
    // Caps wider than the image would leave a negative middle: hold them to it.
    caps.left = std::clamp(caps.left, 0.0f, s.width);
    // The left cap is held first and the right one gets at most the rest: at a width of 20, caps
    // of 15 and 10 become 15 and 5.
    caps.right = std::clamp(caps.right, 0.0f, s.width - caps.left);
    caps.top = std::clamp(caps.top, 0.0f, s.height);
    caps.bottom = std::clamp(caps.bottom, 0.0f, s.height - caps.top);
    return std::shared_ptr<Image>(new Image(cairo_surface_reference(surface_), scale_, caps));
}

std::shared_ptr<Image> Image::stretchable(int leftCapWidth, int topCapHeight) const
{
    Size s = size();
    CapInsets caps;
    if (leftCapWidth > 0) {
        caps.left = float(leftCapWidth);
        // At a width of 20 a left cap of 8 gives a right cap of 11 and a middle of 1. A left cap
        // of 25 gives 0 here, and resizable then cuts the left one to 20.
        caps.right = std::max(0.0f, s.width - caps.left - 1);
    }
    if (topCapHeight > 0) {
        caps.top = float(topCapHeight);
        caps.bottom = std::max(0.0f, s.height - caps.top - 1);
    }
    return resizable(caps);
}

std::shared_ptr<Image> Image::tinted(const Color& color) const
{
    ImageContext out(size(), scale_);
    Context& cx = out.context();
    Rect all{{0, 0}, size()};
    cx.drawImage(*this, all);
    // SourceIn keeps the fill only where the image already drawn has alpha, so the image must be
    // drawn first.
    cx.setBlendMode(BlendMode::SourceIn);
    cx.setFillColor(color);
    cx.fillRect(all);
    auto image = out.makeImage();
    // The snapshot comes without caps, so this image's are put back; they still fit, being in
    // points.
    return image ? image->resizable(caps_) : nullptr;
}

std::shared_ptr<Image> Image::scaledToFit(Size box) const
{
    Size s = size();
    if (s.width <= 0 || s.height <= 0 || box.width <= 0 || box.height <= 0) return nullptr;
    // The smaller ratio lets both sides fit; it may exceed 1, which enlarges the image.
    float f = std::min(box.width / s.width, box.height / s.height);
    // Sides are rounded down to whole pixels, but to no less than one. At scale 1, 100 x 30 in a
    // box of 25 x 25 gives a factor of 0.25 and so 25 x 7.
    Size fitted{std::max(1.0f / scale_, std::floor(s.width * f * scale_) / scale_),
                std::max(1.0f / scale_, std::floor(s.height * f * scale_) / scale_)};
    ImageContext out(fitted, scale_);
    out.context().drawImage(*this, Rect{{0, 0}, fitted});
    return out.makeImage();
}

Color Image::pixelColor(int px, int py) const
{
    if (px < 0 || py < 0 || px >= pixelWidth() || py >= pixelHeight()) return Color::clear();
    cairo_surface_flush(surface_);
    const unsigned char* row = cairo_image_surface_get_data(surface_) + py * cairo_image_surface_get_stride(surface_);
    cairo_format_t format = cairo_image_surface_get_format(surface_);
    // A coverage surface holds no colour, so its pixels read as black with that alpha.
    if (format == CAIRO_FORMAT_A8) return {0, 0, 0, row[px] / 255.0f};
    uint32_t v = reinterpret_cast<const uint32_t*>(row)[px];
    float a = format == CAIRO_FORMAT_RGB24 ? 1.0f : ((v >> 24) & 0xFF) / 255.0f;
    if (a == 0) return Color::clear();
    // Dividing by alpha undoes the premultiplication: a red byte of 64 under an alpha byte of 128
    // gives 0.5. The limit of 1 catches a channel stored larger than its alpha.
    auto channel = [&](int shift) { return std::min(1.0f, ((v >> shift) & 0xFF) / 255.0f / a); };
    return {channel(16), channel(8), channel(0), a};
}

bool Image::writePNG(const std::string& path) const
{
    cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        std::printf("cairo_surface_write_to_png(%s) failed: %s\n", path.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}

} // namespace gfx
