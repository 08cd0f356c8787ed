#pragma once
// Shows an image (or its highlighted form) in its bounds by its content mode.

#include "platform/ui/View.h"

namespace gfx {
class Image;
}

namespace ui {

class ImageView : public View {
public:
    explicit ImageView(std::shared_ptr<const gfx::Image> image = nullptr);
    explicit ImageView(gfx::Rect frame);
    std::string className() const override { return "ImageView"; }

    const std::shared_ptr<const gfx::Image>& image() const { return mImage; }
    void setImage(std::shared_ptr<const gfx::Image> image);
    void setHighlightedImage(std::shared_ptr<const gfx::Image> image);
    bool isHighlighted() const { return mHighlighted; }
    void setHighlighted(bool on);

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    std::shared_ptr<const gfx::Image> mImage, mHighlightedImage;
    bool mHighlighted = false;
};

// Where an image of `image` size goes in `box` under a content mode.
gfx::Rect PlaceImage(gfx::Size image, const gfx::Rect& box, ContentMode mode);

} // namespace ui
