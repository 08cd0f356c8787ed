/*
 * Gives drawing code a cairo bitmap that is addressed in points. The constructors set the
 * surface's device scale and then put a Context on it, so what is drawn there lands on the right
 * pixels. makeImage lifts that scale for a moment to copy the pixels one to one, and writePNG
 * saves such a copy.
 */
#include "platform/graphics/ImageContext.h"

#include "platform/graphics/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace gfx {

namespace {

cairo_format_t ToCairo(PixelFormat f)
{
    switch (f) {
    case PixelFormat::Argb32: return CAIRO_FORMAT_ARGB32;
    case PixelFormat::Rgb24: return CAIRO_FORMAT_RGB24;
    case PixelFormat::Gray8: return CAIRO_FORMAT_A8;
    }
    return CAIRO_FORMAT_ARGB32;
}

// Cairo refuses surfaces beyond 32767 pixels a side; hold sizes to what it can make.
int PixelExtent(float points, float scale) { return std::clamp(int(std::ceil(points * scale)), 1, 32767); }

} // namespace

// Part pixels round up so that nothing is cut off: 10.3 points at scale 2 make 21 pixels.
ImageContext::ImageContext(Size points, float scale, PixelFormat format)
    : points_(points), scale_(scale > 0 ? scale : 1), scaleX_(scale_), scaleY_(scale_)
{
    surface_ = cairo_image_surface_create(ToCairo(format), PixelExtent(points.width, scale_),
                                          PixelExtent(points.height, scale_));
    cairo_surface_set_device_scale(surface_, scale_, scale_);
    context_ = std::make_unique<Context>(surface_);
}

ImageContext::ImageContext(Size points, float scale, int pixelWidth, int pixelHeight)
    : points_(points), scale_(scale > 0 ? scale : 1)
{
    const int w = std::clamp(pixelWidth, 1, 32767), h = std::clamp(pixelHeight, 1, 32767);
    // 10 points in 21 pixels give 2.1 pixels per point, even when the scale is 2. An extent of 0
    // has no ratio and takes the plain scale.
    scaleX_ = points.width > 0 ? float(w) / points.width : scale_;
    scaleY_ = points.height > 0 ? float(h) / points.height : scale_;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_set_device_scale(surface_, scaleX_, scaleY_);
    context_ = std::make_unique<Context>(surface_);
}

ImageContext::~ImageContext()
{
    // Members outlive the destructor's body, so the context is dropped by hand before the surface
    // it draws on.
    context_.reset();
    cairo_surface_destroy(surface_);
}

int ImageContext::pixelWidth() const { return cairo_image_surface_get_width(surface_); }
int ImageContext::pixelHeight() const { return cairo_image_surface_get_height(surface_); }

std::shared_ptr<Image> ImageContext::makeImage() const
{
    cairo_surface_flush(surface_);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth(), pixelHeight());
    cairo_t* cr = cairo_create(copy);
    // The device scale is undone so that the copy is pixel for pixel.
    cairo_surface_set_device_scale(surface_, 1, 1);
    // A mask surface has no colour to copy, so black is painted through its coverage: a byte of
    // 128 becomes black with alpha 128.
    if (cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_A8) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_mask_surface(cr, surface_, 0, 0);
    } else {
        cairo_set_source_surface(cr, surface_, 0, 0);
        // Replaces the target pixels, alpha included, instead of blending onto them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
    }
    // Without this, later drawing through the context would come out at one pixel per point.
    cairo_surface_set_device_scale(surface_, scaleX_, scaleY_);
    cairo_destroy(cr);
    // The image gets the nominal scale, so its size can differ from size(): 21 pixels at scale 2
    // are 10.5 points, even for a context of 10.
    return Image::adoptSurface(copy, scale_);
}

bool ImageContext::writePNG(const std::string& path) const
{
    auto image = makeImage();
    return image && image->writePNG(path);
}

} // namespace gfx
