#pragma once
// Where a controller presented as a popover (the iPad form of an action
// sheet) points: a rectangle in a view, or a bar button item.

#include "platform/graphics/Geometry.h"

#include <memory>

namespace ui {

class View;
class BarButtonItem;

enum PopoverArrowDirection : unsigned {
    PopoverArrowUp = 1,
    PopoverArrowDown = 2,
    PopoverArrowLeft = 4,
    PopoverArrowRight = 8,
    PopoverArrowAny = 15,
};

struct PopoverPresentation {
    std::weak_ptr<View> sourceView;
    gfx::Rect sourceRect;
    std::weak_ptr<BarButtonItem> barButtonItem;
    unsigned permittedArrowDirections = PopoverArrowAny;
    bool hasSource() const { return !sourceView.expired() || !barButtonItem.expired(); }
};

} // namespace ui
