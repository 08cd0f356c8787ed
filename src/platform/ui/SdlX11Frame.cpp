#include "platform/ui/SdlX11Frame.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

namespace ui {

namespace {

// Longer than a window manager that offers the estimate takes to give it; a
// window that waited it out opens unframed and is fitted once it is framed.
constexpr std::chrono::milliseconds kAnswerWait{250};

// A window manager runs: it takes what the root window's children ask of it.
bool Managed(Display* display)
{
    XWindowAttributes root{};
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) && (root.all_event_masks & SubstructureRedirectMask);
}

// The window manager lists `atom` among what it offers (_NET_SUPPORTED on the root window).
bool Offers(Display* display, Atom atom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    bool offered = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !offered; ++i) offered = atoms[i] == atom;
    }
    if (data) XFree(data);
    return offered;
}

// The window's _NET_FRAME_EXTENTS: left, right, top, bottom.
std::optional<FrameExtents> ExtentsOf(Display* display, ::Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<FrameExtents> extents;
    if (XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 4) {
        const long* sides = reinterpret_cast<const long*>(data);
        extents = FrameExtents{int(sides[0]), int(sides[1]), int(sides[2]), int(sides[3])};
    }
    if (data) XFree(data);
    return extents;
}

} // namespace

std::optional<FrameExtents> AskX11FrameExtents(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return FrameExtents{};
    Display* display = info.info.x11.display;
    if (!Managed(display)) return FrameExtents{};
    const ::Window id = info.info.x11.window;
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    if (!Offers(display, request)) return std::nullopt;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    // Each look reads what the display has sent, the property's change among it.
    const auto end = std::chrono::steady_clock::now() + kAnswerWait;
    for (;;) {
        if (auto answer = ExtentsOf(display, id, extents)) return answer;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd readable{ConnectionNumber(display), POLLIN, 0};
        poll(&readable, 1, static_cast<int>(left.count()));
    }
}

} // namespace ui
