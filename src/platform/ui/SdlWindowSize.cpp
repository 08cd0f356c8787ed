// The SDL backend's window sizes: the scale each window draws at, the
// conversion between SDL's window coordinates and points, and the minimum
// size the window keeps to.

#include "platform/ui/SdlBackend.h"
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
