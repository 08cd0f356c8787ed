#include "player/TopViewControllerBkgrView.h"

#include "player/karaoke/DrawingHelpers.h"

void TopViewControllerBkgrView::drawRect(gfx::Context& cx, gfx::Rect dirty)
{
    (void)dirty;
    const gfx::Rect b = bounds();
    FillRectWithColor(cx, b.x(), b.y(), b.width(), b.height(), gfx::Color::black());
}
