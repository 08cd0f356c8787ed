/*
 * Strokes a grey frame whose 6-point line reaches 3 points to either side of its path, so it ends
 * 5 points inside the view's edges.
 */
#include "player/mixer/MyKarMixView.h"

#include "platform/graphics/Context.h"
#include "player/mixer/WidgetColors.h"

void MyKarMixView::drawRect(gfx::Context& cx, gfx::Rect)
{
    cx.saveGState();
    cx.setShouldAntialias(false);
    cx.setStrokeColor(kWidgetFrameGrey);
    cx.setLineWidth(6);
    cx.strokeRect(bounds().insetBy(2, 2));
    cx.restoreGState();
}
