#pragma once
// Xlib ends a program on the spot on an X error (a request on a window that
// was destroyed under it: `xdotool windowclose`, a window manager gone wrong)
// and when the connection to the display is lost: no settings or edits
// saved, the program's socket left behind. The program's own handlers take
// both once SDL's video has started: an error is said on standard error and
// the program goes on; when a window of the main screen is gone, or the
// display with it, the program ends as a terminating signal ends it
// (`Application::terminate`, on the main loop). Nothing happens here under
// another video driver than X11.

struct SDL_Window;

namespace ui {

// Once `window` (a main screen's) is destroyed, or its display's connection
// lost, the program ends. The handlers are installed with the first window.
void WatchX11Window(SDL_Window* window);
// The program closes `window` itself: errors about it are no news.
void ForgetX11Window(SDL_Window* window);
// The connection to the display is lost: SDL is not to be asked to close
// its windows or its video, which would wait for the display for ever.
bool X11DisplayLost();
// No window is watched any more, and every error the display still owes
// reaches the program's handler before SDL, stopping its video, gives Xlib
// its own handler back (which exits).
void DrainX11Errors();

} // namespace ui
