#pragma once
// The view a bar shows for a bar button item (its custom view, or a button
// with its title or image, colours and background images per state), and
// the row layout both bars use.

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace gfx {
class Context;
class Image;
}

namespace ui {

// A bar is this high, whatever it holds.
inline constexpr float kBarHeight = 44;
inline constexpr float kBarItemSpacing = 8;

// A bar that shows items: told when one of them changes, it rebuilds its row.
// Items and navigation items hold only a plain pointer to their bar: the bar
// lets go of them when it goes, and they of it.
class NavigationItem;
class BarItemHost {
public:
    virtual ~BarItemHost();
    virtual void barItemsChanged() = 0;
    virtual void navigationItemGone(NavigationItem* item) { (void)item; }
    // For MakeBarItemView: the item now reports to this bar.
    void host(BarButtonItem& item);

private:
    std::vector<std::weak_ptr<BarButtonItem>> mHosted;
};

// A bar's background: its image, else its colour with a hairline on the content side.
void DrawBarBackground(gfx::Context& cx, const gfx::Rect& b, const gfx::Image* image, const gfx::Color& fill,
                       bool hairlineAtTop);

std::shared_ptr<View> MakeBarItemView(BarButtonItem& item, BarItemHost& host);

// Lays the items' views out in their order from x0 towards x1, or, when
// `fromRight`, from x1 towards x0 (the first item then stands at x1, as a
// navigation bar's right items do); flexible spaces share what is left.
// Returns the x where the row ended.
float LayoutBarItems(View& bar, BarItemHost& host, const std::vector<BarButtonItemRef>& items, float x0, float x1, bool fromRight,
                     std::vector<std::shared_ptr<View>>& madeViews);

} // namespace ui
