#pragma once
// Drawing and composing. A view draws into its own cached surface only
// where it was marked dirty (a view that draws nothing keeps no surface);
// a frame then composes the window's damaged rectangles from the caches,
// background colours, alpha, transforms and clips, skipping every view that
// lies outside them.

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
};

} // namespace ui
