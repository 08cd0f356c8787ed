#pragma once
// Between the lyrics views' integer rectangles and the drawing layer's.

#include "platform/graphics/Geometry.h"
#include "songmodel/KaraokeRect.h"

inline gfx::Rect RectToCGRect(const Rect& r)
{
    return {float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top)};
}

// Origin and size are truncated to whole points.
inline Rect CGRectToRect(const gfx::Rect& r)
{
    Rect out;
    out.top = int16_t(r.y());
    out.left = int16_t(r.x());
    out.bottom = int16_t(out.top + int16_t(r.height()));
    out.right = int16_t(out.left + int16_t(r.width()));
    return out;
}
