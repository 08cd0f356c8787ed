// Kept apart from the rest of the session: Xlib's headers define names
// (Status, None, Bool) that clash with ordinary code.

#include "support/e2e/DesktopSession.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace e2e {

bool DesktopSession::closeWindow(const WindowGeometry& window)
{
    Display* display = XOpenDisplay(mDisplay.c_str());
    if (!display) return false;
    const ::Window id = std::strtoul(window.id.c_str(), nullptr, 10);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = id != 0 && XSendEvent(display, id, False, NoEventMask, &event) != 0;
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}

} // namespace e2e
