#pragma once
// Small drawing helpers the player screen's widgets share.

#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"

// Fills the rectangle without changing the context's colours.
void FillRectWithColor(gfx::Context& cx, float x, float y, float width, float height, const gfx::Color& color);
// One straight line with the context's current stroke settings.
void StrokeLine(gfx::Context& cx, float x1, float y1, float x2, float y2);
// The ellipse inscribed in the rectangle, in the current fill colour.
void FillEllipse(gfx::Context& cx, float x, float y, float width, float height);
