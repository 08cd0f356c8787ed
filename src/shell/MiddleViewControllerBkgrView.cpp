/*
 * Paints the whole bounds white on each draw, ignoring the dirty rectangle.
 */
#include "shell/MiddleViewControllerBkgrView.h"

#include "platform/graphics/Context.h"

void MiddleViewControllerBkgrView::drawRect(gfx::Context& cx, gfx::Rect dirty)
{
    (void)dirty;
    cx.setFillColor(gfx::Color::white());
    cx.fillRect(bounds());
}
