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

// The frame `window`, not yet shown, will have: none without a window
// manager (or under another video driver than X11, where SDL knows of no
// frame); else what the window manager answers when asked
// (_NET_REQUEST_FRAME_EXTENTS, waited for a moment). Nothing (nullopt) from
// one that does not offer it or does not answer in time: the frame is known
// once the window is framed.
std::optional<FrameExtents> AskX11FrameExtents(SDL_Window* window);

} // namespace ui
