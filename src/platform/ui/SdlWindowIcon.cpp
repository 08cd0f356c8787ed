// The program's icon on its SDL windows: X11 window managers show it in the
// task bar and the window switcher (_NET_WM_ICON), which otherwise show a
// generic one.

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/SdlBackend.h"

#include <SDL.h>
#include <cairo.h>
#include <cstdint>
#include <cstdio>

namespace ui {

void SdlBackend::showProgramIcon(SDL_Window* sdl)
{
    const auto path = fnd::Bundle::main().iconPath();
    if (!path) {
        std::printf("SdlBackend: the program's icon is not among its resources; the window shows none\n");
        return;
    }
    const auto image = gfx::Image::loadPNG(*path);
    if (!image) return;  // loadPNG said why
    const int w = image->pixelWidth(), h = image->pixelHeight();
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) {
        std::printf("SdlBackend: SDL_CreateRGBSurfaceWithFormat: %s\n", SDL_GetError());
        return;
    }
    cairo_surface_t* pixels = image->surface();
    cairo_surface_flush(pixels);
    const unsigned char* from = cairo_image_surface_get_data(pixels);
    const int fromStride = cairo_image_surface_get_stride(pixels);
    // Cairo's pixels carry their alpha multiplied in; a window's icon does not.
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(from + y * fromStride);
        auto* out = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = in[x], a = p >> 24;
            const auto part = [&](int shift) { return a ? (((p >> shift) & 0xff) * 255 + a / 2) / a : 0; };
            out[x] = a << 24 | part(16) << 16 | part(8) << 8 | part(0);
        }
    }
    SDL_SetWindowIcon(sdl, icon);
    SDL_FreeSurface(icon);
}

} // namespace ui
