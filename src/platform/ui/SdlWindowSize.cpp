// The SDL backend's window sizes: the scale each window draws at, the
// conversion between SDL's window coordinates and points, the first size and
// place on the display, and the minimum size the window keeps to.

#include "platform/ui/SdlBackend.h"
#include "platform/ui/SdlX11Frame.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Pixels per SDL window coordinate: more than 1 where SDL scales the window itself.
float PixelRatio(SDL_Window* sdl, SDL_Renderer* renderer)
{
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    SDL_GetRendererOutputSize(renderer, &pw, &ph);
    return w > 0 && pw > 0 ? float(pw) / float(w) : 1;
}

int Coordinates(float points, float perPoint) { return std::max(1, int(std::ceil(points * perPoint))); }

} // namespace

// Decided when the window is made; where SDL scales it, its ratio is read
// again as it changes (a window moved to a display of another density).
void SdlBackend::takeScale(Shown& s)
{
    const float ratio = PixelRatio(s.sdl, s.renderer);
    if (ratio > 1) s.sdlScales = true;
    if (s.sdlScales) {
        s.coordinates = 1;
        s.pixels = ratio;
    } else {
        // An external screen's window covers its display pixel for pixel.
        s.coordinates = s.pixels = s.window->isOnExternalScreen() ? 1 : mDesktopScale;
    }
}

float SdlBackend::scale(const Window& w) const
{
    auto it = mShown.find(&w);
    if (it != mShown.end()) return it->second.pixels;
    return w.isOnExternalScreen() ? 1 : mDesktopScale;
}

// A new window opens as the desktop's programs open: no larger than the
// usable area of its display (the panels' room left out), its frame
// included, and centred on it with its title bar on it, a window larger than
// it (its layout's minimum) at its top left. The frame is the window
// manager's `estimate` of it before the window shows, else what SDL read of
// it (none before the window shows). Window managers put the frame's corner
// where a window is asked to go, and SDL takes off the place it is asked for
// only the frame it read itself: the rest is taken off here.
void SdlBackend::fitOnDisplay(Shown& s, const std::optional<FrameExtents>& estimate)
{
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(s.sdl)), &usable) != 0) return;
    FrameExtents known;
    if (SDL_GetWindowBordersSize(s.sdl, &known.top, &known.left, &known.bottom, &known.right) != 0) known = {};
    const FrameExtents frame = estimate.value_or(known);
    const int roomWidth = usable.w - frame.left - frame.right, roomHeight = usable.h - frame.top - frame.bottom;
    const gfx::Size shown = s.window->bounds().size;
    const gfx::Size size = s.window->sizeWithinLimits({std::min(shown.width, std::floor(float(roomWidth) / s.coordinates)),
                                                       std::min(shown.height, std::floor(float(roomHeight) / s.coordinates))});
    const int width = Coordinates(size.width, s.coordinates), height = Coordinates(size.height, s.coordinates);
    const int x = usable.x + known.left + std::max(0, (roomWidth - width) / 2);
    const int y = usable.y + known.top + std::max(0, (roomHeight - height) / 2);
    // Asked only for a change: the window manager moves a window it was asked to move, to the same place too.
    int nowWidth = 0, nowHeight = 0, nowX = 0, nowY = 0;
    SDL_GetWindowSize(s.sdl, &nowWidth, &nowHeight);
    SDL_GetWindowPosition(s.sdl, &nowX, &nowY);
    if (width != nowWidth || height != nowHeight) SDL_SetWindowSize(s.sdl, width, height);
    if (x != nowX || y != nowY) SDL_SetWindowPosition(s.sdl, x, y);
    if (size != shown) s.window->transitionToSize(size);
}

void SdlBackend::keepMinimumSize(Shown& s)
{
    const gfx::Size min = s.window->minimumSize();
    SDL_SetWindowMinimumSize(s.sdl, Coordinates(min.width, s.coordinates), Coordinates(min.height, s.coordinates));
}

void SdlBackend::windowMinimumSizeChanged(Window& w)
{
    auto it = mShown.find(&w);
    if (it != mShown.end()) keepMinimumSize(it->second);
}

void SdlBackend::sizeChanged(Shown& s, int width, int height)
{
    const float pixels = s.pixels;
    takeScale(s);
    const gfx::Size size{float(width) / s.coordinates, float(height) / s.coordinates};
    // A window manager that ignores the size hints, or none at all, may make
    // the window smaller than its layout can be: it goes back to the minimum.
    const gfx::Size allowed = s.window->sizeWithinLimits(size);
    if (allowed != size)
        SDL_SetWindowSize(s.sdl, std::max(width, Coordinates(allowed.width, s.coordinates)),
                          std::max(height, Coordinates(allowed.height, s.coordinates)));
    s.window->transitionToSize(size);
    if (s.pixels != pixels) s.window->redisplayRegion(s.window->bounds());
}

} // namespace ui
