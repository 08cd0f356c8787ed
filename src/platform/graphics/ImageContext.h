#pragma once
// An offscreen bitmap to draw into, sized in points at a scale (pixels per
// point), as a view's cached drawing or an image made in code. Its context
// draws in points; `makeImage` takes a snapshot that later drawing does not
// change.

#include "platform/graphics/Context.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

#include <memory>
#include <string>

namespace gfx {

class ImageContext {
public:
    // A size below one pixel is held to one pixel; a scale of 0 or less counts as 1.
    explicit ImageContext(Size points, float scale = 1, PixelFormat format = PixelFormat::Argb32);
    // Exactly `pixelWidth` x `pixelHeight` pixels holding `points`, each axis
    // at its own pixels per point near `scale`: a drawing fitted to the whole
    // pixels it covers elsewhere. `scale()` is `scale`.
    ImageContext(Size points, float scale, int pixelWidth, int pixelHeight);
    ~ImageContext();
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;

    Context& context() { return *context_; }
    Size size() const { return points_; }
    float scale() const { return scale_; }
    int pixelWidth() const;
    int pixelHeight() const;
    cairo_surface_t* surface() const { return surface_; }

    // A copy of the pixels drawn so far (Gray8 becomes black with that alpha).
    std::shared_ptr<Image> makeImage() const;
    bool writePNG(const std::string& path) const;

private:
    Size points_;
    float scale_;
    float scaleX_, scaleY_;  // the surface's own pixels per point
    cairo_surface_t* surface_;
    std::unique_ptr<Context> context_;
};

} // namespace gfx
