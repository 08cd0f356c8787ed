#pragma once
// Drawing and composing. A view draws into its own cached surface only
// where it was marked dirty (a view that draws nothing keeps no surface);
// a frame then composes the window's damaged rectangles from the caches,
// background colours, alpha, transforms and clips, skipping every view that
// lies outside them. An upright view's edges lie on whole pixels at any
// scale, and its cache has exactly the pixels it covers.

#include "platform/graphics/Geometry.h"

#include <vector>

namespace gfx {
class ImageContext;
}

namespace ui {

class View;
class Window;

class Compositor {
public:
    static void redrawCache(View& view, float scale);
    static void compose(Window& window, gfx::ImageContext& target, const std::vector<gfx::Rect>& damage);
    // Where a rectangle of the view's bounds is composed, in the window's
    // points (an upright view's pixels fit the whole pixels it covers).
    static gfx::Rect composedRect(const View& view, gfx::Rect local, float scale);

private:
    friend struct ViewAccess;
    // `pixels`: how many the cache has, those the view covers on the window.
    static void redrawCache(View& view, float scale, gfx::Size pixels);
    static void drawWhole(View& view, float scale, gfx::Size pixels);
};

} // namespace ui
