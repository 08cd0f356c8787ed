/*
 * Rebuilds the bar's item views lazily: a change of items only marks the bar, and the next layout
 * pass drops the old views and builds new ones.
 */
#include "platform/ui/Toolbar.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"

namespace ui {

Toolbar::Toolbar(gfx::Rect frame) : View(frame) { setAutoresizingMask(FlexibleWidth | FlexibleTopMargin); }

void Toolbar::setItems(std::vector<BarButtonItemRef> items, bool)
{
    // An item may by now belong to another host, so only those still owned by this bar are
    // released.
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

void Toolbar::setBarTintColor(std::optional<gfx::Color> c) { setDrawn(mBarTint, c); }

void Toolbar::setBackgroundImage(std::shared_ptr<const gfx::Image> image, BarMetrics) { setDrawn(mBackground, std::move(image)); }

void Toolbar::layoutSubviews()
{
    // Removing views below asks for layout again; that further pass ends here, as items and size
    // are unchanged.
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
    DrawBarBackground(cx, bounds(), mBackground.get(), mBarTint ? *mBarTint : gfx::Color::white(0.97f), true);
}

} // namespace ui
