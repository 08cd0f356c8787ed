#include "platform/ui/Toolbar.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"

namespace ui {

Toolbar::Toolbar(gfx::Rect frame) : View(frame) { setAutoresizingMask(FlexibleWidth | FlexibleTopMargin); }

void Toolbar::setItems(std::vector<BarButtonItemRef> items, bool)
{
    for (auto& i : mItems)
        if (i->owner() == this) i->setOwner(nullptr, nullptr);
    mItems = std::move(items);
    barItemsChanged();
}

void Toolbar::barItemsChanged()
{
    mRebuild = true;
    setNeedsLayout();
}

void Toolbar::setBarTintColor(std::optional<gfx::Color> c)
{
    mBarTint = c;
    setNeedsDisplay();
}

void Toolbar::setBackgroundImage(std::shared_ptr<const gfx::Image> image, BarMetrics)
{
    mBackground = std::move(image);
    setNeedsDisplay();
}

void Toolbar::layoutSubviews()
{
    if (!mRebuild && mBuiltSize == bounds().size) return;
    mRebuild = false;
    mBuiltSize = bounds().size;
    for (auto& v : mViews) v->removeFromSuperview();
    mViews.clear();
    gfx::Rect b = bounds();
    LayoutBarItems(*this, *this, mItems, b.x() + kBarItemSpacing, b.maxX() - kBarItemSpacing, false, mViews);
}

void Toolbar::drawRect(gfx::Context& cx, gfx::Rect)
{
    gfx::Rect b = bounds();
    if (mBackground) {
        cx.drawImage(*mBackground, b);
        return;
    }
    cx.setFillColor(mBarTint ? *mBarTint : gfx::Color::white(0.97f));
    cx.fillRect(b);
    cx.setFillColor(gfx::Color::white(0, 0.3f));
    cx.fillRect({b.x(), b.y(), b.width(), 0.5f});
}

} // namespace ui
