#pragma once
// Bitmap images: loaded from PNG, drawn into rectangles (stretchable ones by
// their caps), tinted and scaled. An image is immutable once made; the
// operations that change one return a new image. Pixels are held in a cairo
// ARGB32 surface with premultiplied alpha; sizes are in points, the pixel
// size being the point size times the image's scale.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

// How pixels lie in memory: 32-bit native-endian words (on this little-endian
// host the bytes blue, green, red, then alpha or unused), or single bytes.
enum class PixelFormat {
    Argb32,  // colour with alpha (premultiplied), starts transparent
    Rgb24,   // opaque colour, the top byte unused, starts black
    Gray8,   // one coverage byte per pixel (measuring, masks), starts 0
};

// The edges of a stretchable image that are drawn unscaled (in points). The
// middle part between them is stretched to fill the rest.
struct CapInsets {
    float top = 0, left = 0, bottom = 0, right = 0;
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    friend bool operator==(const CapInsets&, const CapInsets&) = default;
};

class Image {
public:
    // Null when the file is missing or is no PNG; the failure is printed as one line.
    static std::shared_ptr<Image> loadPNG(const std::string& path, float scale = 1);
    // A copy of pixels made in code (colour ramps, generated images); null
    // for a size of 0 or less or a row shorter than the width.
    static std::shared_ptr<Image> fromPixels(int width, int height, const void* pixels, int bytesPerRow,
                                             PixelFormat format = PixelFormat::Rgb24, float scale = 1);
    // Takes over one reference to an image surface; null for a surface in an error state.
    static std::shared_ptr<Image> adoptSurface(cairo_surface_t* surface, float scale = 1);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    Size size() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float scale() const { return scale_; }

    const CapInsets& capInsets() const { return caps_; }
    bool isStretchable() const { return !caps_.isZero(); }

    // A stretchable copy with the left and top caps given; the right and bottom
    // caps are whatever is left after one middle point, so only the middle
    // column and row stretch. A cap of 0 leaves that direction scaled whole.
    std::shared_ptr<Image> stretchable(int leftCapWidth, int topCapHeight) const;
    // A stretchable copy with all four caps given.
    std::shared_ptr<Image> resizable(CapInsets caps) const;
    // The image's shape filled with the colour: every pixel takes the colour,
    // its alpha being the image's alpha times the colour's.
    std::shared_ptr<Image> tinted(const Color& color) const;
    // The largest copy of the same aspect that fits in the size (never empty
    // unless the size is); the scale is kept.
    std::shared_ptr<Image> scaledToFit(Size size) const;

    // The colour of one pixel, un-premultiplied; clear outside the image.
    Color pixelColor(int px, int py) const;

    bool writePNG(const std::string& path) const;
    cairo_surface_t* surface() const { return surface_; }

private:
    Image(cairo_surface_t* surface, float scale, CapInsets caps);
    cairo_surface_t* surface_;
    float scale_;
    CapInsets caps_;
};

} // namespace gfx
