/*
 * Wraps common fill and stroke calls of the drawing context.
 */
#include "player/karaoke/DrawingHelpers.h"

void FillRectWithColor(gfx::Context& cx, float x, float y, float width, float height, const gfx::Color& color)
{
    cx.saveGState();
    cx.setFillColor(color);
    cx.fillRect({x, y, width, height});
    cx.restoreGState();
}

void StrokeLine(gfx::Context& cx, float x1, float y1, float x2, float y2)
{
    // Starting a new path drops any left over in the context, so only this line is stroked.
    cx.beginPath();
    cx.moveTo(x1, y1);
    cx.lineTo(x2, y2);
    cx.strokePath();
}

void FillEllipse(gfx::Context& cx, float x, float y, float width, float height)
{
    cx.fillEllipseInRect({x, y, width, height});
}
