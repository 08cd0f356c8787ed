/*
 * Paints the area black and lets touches through to visible subviews that stick out of its bounds.
 */
#include "player/TopViewControllerBkgrView.h"

#include "player/karaoke/DrawingHelpers.h"

void TopViewControllerBkgrView::drawRect(gfx::Context& cx, gfx::Rect dirty)
{
    (void)dirty;
    const gfx::Rect b = bounds();
    FillRectWithColor(cx, b.x(), b.y(), b.width(), b.height(), gfx::Color::black());
}

bool TopViewControllerBkgrView::pointInside(gfx::Point p, const ui::Event* event) const
{
    if (ui::View::pointInside(p, event)) return true;
    // Child frames are in this view's coordinates, as p is.
    for (const auto& child : subviews())
        if (!child->isHidden() && child->frame().contains(p)) return true;
    return false;
}
