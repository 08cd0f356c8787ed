#pragma once
// A bar of items along the bottom: buttons sized to their titles, fixed
// spaces and flexible spaces sharing what is left.

#include "platform/ui/BarItemView.h"
#include "platform/ui/View.h"

namespace gfx {
class Image;
}

namespace ui {

class Toolbar : public View, public BarItemHost {
public:
    explicit Toolbar(gfx::Rect frame = {});
    std::string className() const override { return "Toolbar"; }

    const std::vector<BarButtonItemRef>& items() const { return mItems; }
    void setItems(std::vector<BarButtonItemRef> items, bool animated = false);
    std::optional<gfx::Color> barTintColor() const { return mBarTint; }
    void setBarTintColor(std::optional<gfx::Color> c);
    void setBackgroundImage(std::shared_ptr<const gfx::Image> image, BarMetrics metrics);

    gfx::Size sizeThatFits(gfx::Size size) const override { return {size.width, kBarHeight}; }
    void layoutSubviews() override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;
    void barItemsChanged() override;

private:
    bool mRebuild = true;
    gfx::Size mBuiltSize;
    std::vector<BarButtonItemRef> mItems;
    std::vector<std::shared_ptr<View>> mViews;
    std::optional<gfx::Color> mBarTint;
    std::shared_ptr<const gfx::Image> mBackground;
};

} // namespace ui
