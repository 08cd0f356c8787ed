#include "platform/ui/SdlX11Errors.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TerminationSignals.h"
#include "platform/ui/Application.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <vector>

namespace ui {

namespace {

Display* gDisplay = nullptr;
std::vector<::Window> gWatched;  // the main screen's windows
std::vector<::Window> gGone;     // those destroyed under the program
bool gDisplayLost = false;
bool gEnding = false;
// Set from the thread that cuts a held-up ending loose (TerminationSignals):
// from then on the display counts as lost, whatever Xlib has noticed yet.
std::atomic<bool> gCutOff{false};
std::atomic<int> gConnection{-1};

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

bool Contains(const std::vector<::Window>& list, ::Window w) { return std::find(list.begin(), list.end(), w) != list.end(); }

// Not from inside Xlib, which is in the middle of a call: on the main loop, as a signal ends it.
void EndProgram()
{
    if (gEnding) return;
    gEnding = true;
    fnd::RunLoop::main().performAfter(0, [] { Application::shared().terminate(); });
}

// A watched window is gone (its DestroyNotify, or the display refusing a request on it).
void WindowGone(::Window w, const char* how)
{
    if (Contains(gGone, w)) return;
    gGone.push_back(w);
    std::fprintf(stderr, "The window 0x%lx is gone (%s)%s\n", w, how, gEnding ? "" : ": the program ends");
    EndProgram();
}

int OnError(Display* display, XErrorEvent* error)
{
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d.%d on 0x%lx)\n", text, error->request_code, error->minor_code, error->resourceid);
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (gone && Contains(gWatched, error->resourceid)) WindowGone(error->resourceid, "the display refuses requests on it");
    return 0;
}

int OnConnectionLost(Display* display)
{
    if (!gDisplayLost)
        std::fprintf(stderr, gCutOff ? "The X display %s does not answer: the program ends without it.\n"
                                     : "The connection to the X display %s is lost: the program ends.\n",
                     DisplayString(display));
    gDisplayLost = true;
    return 0;
}

// Called once the connection-lost handler has returned, in place of Xlib's exit.
void OnConnectionLostExit(Display*, void*) { EndProgram(); }

// On the thread that watches endings: whatever the main thread waits for
// from the display returns, failing, and Xlib takes the display for lost.
void CutConnection()
{
    const int fd = gConnection.load();
    if (fd < 0) return;
    gCutOff = true;
    shutdown(fd, SHUT_RDWR);
}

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
        gConnection = ConnectionNumber(gDisplay);
        fnd::SetHeldUpEndingHandler(CutConnection);
    }
    gWatched.push_back(x11->window);
}

void ForgetX11Window(SDL_Window* window)
{
    if (const auto x11 = X11WindowOf(window)) std::erase(gWatched, x11->window);
}

void NoteX11Event(const SDL_SysWMmsg& message)
{
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message.msg.x11.event;
    if (event.type == DestroyNotify && Contains(gWatched, event.xdestroywindow.window))
        WindowGone(event.xdestroywindow.window, "destroyed");
}

bool X11WindowGone(SDL_Window* window)
{
    const auto x11 = X11WindowOf(window);
    return x11 && Contains(gGone, x11->window);
}

bool X11DisplayLost() { return gDisplayLost || gCutOff; }

bool TakeWindowOffScreen(SDL_Window* window)
{
    const auto x11 = X11WindowOf(window);
    if (!x11) {
        SDL_HideWindow(window);
        return true;
    }
    if (X11DisplayLost() || X11WindowGone(window)) return false;
    XWithdrawWindow(x11->display, x11->window, DefaultScreen(x11->display));
    // What the display says of it (its UnmapNotify, or that it went) is in
    // before SDL reads it; the system events among what SDL read are noted here.
    XSync(x11->display, False);
    if (X11DisplayLost()) return false;
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_SYSWMEVENT, SDL_SYSWMEVENT) == 1)
        if (e.syswm.msg) NoteX11Event(*e.syswm.msg);
    return !X11WindowGone(window) && !X11DisplayLost() && !(SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN);
}

void DrainX11Errors()
{
    gWatched.clear();
    if (gDisplay && !X11DisplayLost()) XSync(gDisplay, False);
    fnd::SetHeldUpEndingHandler({});
    gConnection = -1;
    gDisplay = nullptr;
}

} // namespace ui
