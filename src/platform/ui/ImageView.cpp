/*
 * Draws the normal or highlighted image, clipped to the view's bounds, in the rectangle PlaceImage
 * works out from the content mode.
 */
#include "platform/ui/ImageView.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"

#include <algorithm>

namespace ui {

ImageView::ImageView(std::shared_ptr<const gfx::Image> image) : View(gfx::Rect{}), mImage(std::move(image))
{
    if (mImage) setFrame({0, 0, mImage->size().width, mImage->size().height});
    setUserInteractionEnabled(false);
    setOpaque(false);
}

ImageView::ImageView(gfx::Rect frame) : View(frame)
{
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void ImageView::setImage(std::shared_ptr<const gfx::Image> image)
{
    // Compares pointers, not pixels. The frame stays as it is; only the constructor sizes the view
    // to its image.
    if (image == mImage) return;
    mImage = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(std::shared_ptr<const gfx::Image> image)
{
    mHighlightedImage = std::move(image);
    if (mHighlighted) setNeedsDisplay();
}

void ImageView::setHighlighted(bool on)
{
    if (on == mHighlighted) return;
    mHighlighted = on;
    setNeedsDisplay();
}

gfx::Size ImageView::sizeThatFits(gfx::Size) const { return mImage ? mImage->size() : gfx::Size{}; }

gfx::Rect PlaceImage(gfx::Size s, const gfx::Rect& box, ContentMode mode)
{
    // Keeps the scale divisions below from dividing by zero.
    if (s.width <= 0 || s.height <= 0) return {};
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return box;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        float kx = box.width() / s.width, ky = box.height() / s.height;
        // A 200 by 100 image in a 100 by 100 box has kx 0.5 and ky 1: fit gives 100 by 50, set 25
        // down, while fill gives 200 by 100, overhanging 50 at each side.
        float k = mode == ContentMode::ScaleAspectFit ? std::min(kx, ky) : std::max(kx, ky);
        gfx::Size r{s.width * k, s.height * k};
        return {box.midX() - r.width / 2, box.midY() - r.height / 2, r.width, r.height};
    }
    case ContentMode::Center: return {box.midX() - s.width / 2, box.midY() - s.height / 2, s.width, s.height};
    case ContentMode::TopLeft: return {box.origin, s};
    }
    return box;
}

void ImageView::drawRect(gfx::Context& cx, gfx::Rect)
{
    // Highlighted without a highlighted image falls back to the normal one.
    const auto& img = mHighlighted && mHighlightedImage ? mHighlightedImage : mImage;
    if (!img) return;
    cx.saveGState();
    // ScaleAspectFill, Center and TopLeft can place the image past the bounds.
    cx.clipToRect(bounds());
    cx.drawImage(*img, PlaceImage(img->size(), bounds(), contentMode()));
    cx.restoreGState();
}

} // namespace ui
