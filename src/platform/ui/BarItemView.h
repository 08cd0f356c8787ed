#pragma once
// The view a bar shows for a bar button item (its custom view, or a button
// with its title or image, colours and background images per state), and
// the row layout both bars use.

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {

// A bar is this high, whatever it holds.
inline constexpr float kBarHeight = 44;
inline constexpr float kBarItemSpacing = 8;

std::shared_ptr<View> MakeBarItemView(BarButtonItem& item, View& bar);

// Lays the items' views out from x0 to x1 (right to left when `fromRight`),
// flexible spaces sharing what is left; returns the x where the row ended.
float LayoutBarItems(View& bar, const std::vector<BarButtonItemRef>& items, float x0, float x1, bool fromRight,
                     std::vector<std::shared_ptr<View>>& madeViews);

} // namespace ui
