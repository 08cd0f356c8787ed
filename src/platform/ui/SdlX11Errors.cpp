#include "platform/ui/SdlX11Errors.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace ui {

namespace {

Display* gDisplay = nullptr;
std::vector<::Window> gWatched;  // the main screen's windows
bool gDisplayLost = false;
bool gEnding = false;

struct X11Window {
    Display* display;
    ::Window window;
};

std::optional<X11Window> X11WindowOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

// Not from inside Xlib, which is in the middle of a call: on the main loop, as a signal ends it.
void EndProgram()
{
    if (gEnding) return;
    gEnding = true;
    fnd::RunLoop::main().performAfter(0, [] { Application::shared().terminate(); });
}

int OnError(Display* display, XErrorEvent* error)
{
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    const bool ours = std::find(gWatched.begin(), gWatched.end(), error->resourceid) != gWatched.end();
    const bool gone = ours && (error->error_code == BadWindow || error->error_code == BadDrawable);
    std::fprintf(stderr, "X error: %s (request %d.%d on 0x%lx)%s\n", text, error->request_code, error->minor_code,
                 error->resourceid, gone && !gEnding ? ": the window is gone, the program ends" : "");
    if (gone) EndProgram();
    return 0;
}

int OnConnectionLost(Display* display)
{
    if (!gDisplayLost) std::fprintf(stderr, "The connection to the X display %s is lost: the program ends.\n", DisplayString(display));
    gDisplayLost = true;
    return 0;
}

// Called once the connection-lost handler has returned, in place of Xlib's exit.
void OnConnectionLostExit(Display*, void*) { EndProgram(); }

} // namespace

void WatchX11Window(SDL_Window* window)
{
    const auto x11 = X11WindowOf(window);
    if (!x11) return;
    if (gDisplay != x11->display) {
        gDisplay = x11->display;
        XSetErrorHandler(OnError);
        XSetIOErrorHandler(OnConnectionLost);
        XSetIOErrorExitHandler(gDisplay, OnConnectionLostExit, nullptr);
    }
    gWatched.push_back(x11->window);
}

void ForgetX11Window(SDL_Window* window)
{
    if (const auto x11 = X11WindowOf(window)) gWatched.erase(std::remove(gWatched.begin(), gWatched.end(), x11->window), gWatched.end());
}

bool X11DisplayLost() { return gDisplayLost; }

void DrainX11Errors()
{
    gWatched.clear();
    if (gDisplay && !gDisplayLost) XSync(gDisplay, False);
    gDisplay = nullptr;
}

} // namespace ui
