// The SDL backend's part in screens: SDL's displays reported to the
// screens, and the windows of external screens, which show full screen on
// their display and live beside the main window without ending the program
// or changing whether it is active.

#include "platform/ui/Screen.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <algorithm>

namespace ui {

void SdlBackend::reportDisplays()
{
    std::vector<DisplayInfo> displays;
    int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        DisplayInfo d;
        d.index = i;
        if (const char* name = SDL_GetDisplayName(i)) d.name = name;
        SDL_DisplayMode m;
        if (SDL_GetCurrentDisplayMode(i, &m) == 0 || SDL_GetDesktopDisplayMode(i, &m) == 0)
            d.currentMode = {{float(m.w), float(m.h)}};
        // SDL lists a size once per refresh rate and pixel format.
        for (int j = 0, modes = SDL_GetNumDisplayModes(i); j < modes; ++j) {
            if (SDL_GetDisplayMode(i, j, &m) != 0) continue;
            ScreenMode mode{{float(m.w), float(m.h)}};
            if (std::find(d.modes.begin(), d.modes.end(), mode) == d.modes.end()) d.modes.push_back(mode);
        }
        displays.push_back(std::move(d));
    }
    Screen::updateDisplays(std::move(displays));
}

void SdlBackend::placeOnScreen(Shown& s)
{
    Screen* screen = s.window->screen();
    auto display = screen ? screen->displayIndex() : std::nullopt;
    if (display && *display < SDL_GetNumVideoDisplays()) {
        SDL_SetWindowFullscreen(s.sdl, 0);
        SDL_SetWindowPosition(s.sdl, SDL_WINDOWPOS_CENTERED_DISPLAY(*display), SDL_WINDOWPOS_CENTERED_DISPLAY(*display));
        SDL_SetWindowFullscreen(s.sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else if (SDL_GetWindowFlags(s.sdl) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(s.sdl, 0);
    }
}

void SdlBackend::windowScreenChanged(Window& w)
{
    auto it = mShown.find(&w);
    if (it != mShown.end()) placeOnScreen(it->second);
}

void SdlBackend::windowVisibilityChanged(Window& w)
{
    auto it = mShown.find(&w);
    if (it == mShown.end()) return;
    if (w.isHidden()) SDL_HideWindow(it->second.sdl);
    else SDL_ShowWindow(it->second.sdl);
}

// True when the event was handled here: display events, and every event of
// an external screen's window but its input.
bool SdlBackend::handleScreensEvent(const SDL_Event& e)
{
    if (e.type == SDL_DISPLAYEVENT) {
        reportDisplays();
        return true;
    }
    if (e.type != SDL_WINDOWEVENT) return false;
    Shown* s = find(e.window.windowID);
    if (!s) return false;
    if (!s->window->isOnExternalScreen()) {
        // The focus going from the main window to an external screen's: the program stays active.
        if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
        SDL_Window* now = SDL_GetKeyboardFocus();
        return std::any_of(mShown.begin(), mShown.end(),
                           [&](auto& shown) { return shown.second.sdl == now && shown.first->isOnExternalScreen(); });
    }
    switch (e.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        s->window->transitionToSize({float(e.window.data1), float(e.window.data2)});
        // The display's mode may have changed with it (last: the screen, and the window with it, may go).
        reportDisplays();
        break;
    case SDL_WINDOWEVENT_EXPOSED: s->window->invalidateAll(); break;
    case SDL_WINDOWEVENT_CLOSE: s->window->setHidden(true); break;
    default: break;
    }
    return true;
}

} // namespace ui
