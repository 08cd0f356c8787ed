#pragma once
// The frame a window manager puts around a window, known before the window
// is first shown, so that it opens sized and placed for it at once rather
// than moving once framed.

#include <optional>

struct SDL_Window;

namespace ui {

// The frame's sides, in pixels.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Asks the window manager for the frame it will give `window`, not yet shown
// (_NET_REQUEST_FRAME_EXTENTS), and waits a moment for its answer. Nothing
// under another video driver than X11, without a window manager, with one
// that does not offer it or does not answer in time.
std::optional<FrameExtents> AskX11FrameExtents(SDL_Window* window);

} // namespace ui
