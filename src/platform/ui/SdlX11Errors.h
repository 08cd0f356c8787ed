#pragma once
// Xlib ends a program on the spot on an X error (a request on a window that
// was destroyed under it: `xdotool windowclose`, a window manager gone wrong)
// and when the connection to the display is lost: no settings or edits
// saved, the program's socket left behind. The program's own handlers take
// both once SDL's video has started: an error is said on standard error and
// the program goes on; when a window of the main screen is gone (its
// DestroyNotify, or an error naming it), or the display with it, the program
// ends as a terminating signal ends it (`Application::terminate`, on the main
// loop). A window that is gone is never handed to SDL again: SDL would wait
// for ever for an event about it that never comes. An ending held up in an
// X call (a display that stopped answering) has the display's connection
// cut from outside (fnd::SetHeldUpEndingHandler): the call returns, and the
// display counts as lost from then on. Under another video
// driver than X11 nothing happens here but SDL's own hide at the end.

struct SDL_Window;
struct SDL_SysWMmsg;

namespace ui {

// Once `window` (a main screen's) is destroyed, or its display's connection
// lost, the program ends. The handlers are installed with the first window.
void WatchX11Window(SDL_Window* window);
// The program closes `window` itself: errors about it are no news.
void ForgetX11Window(SDL_Window* window);
// What SDL read from the display (its system events): a watched window's DestroyNotify.
void NoteX11Event(const SDL_SysWMmsg& message);
// A watched window was destroyed under the program: no SDL call may touch it.
bool X11WindowGone(SDL_Window* window);
// The connection to the display is lost: SDL is not to be asked to close
// its windows or its video, which would wait for the display for ever.
bool X11DisplayLost();
// Takes `window` off the screen as the program ends. On X11 without SDL,
// whose hide would wait for ever for an event from a window that went or a
// display that stopped answering; true when SDL has heard of it once this
// returns (SDL's own hide then does nothing), false when the window went,
// the display was lost meanwhile or SDL still takes it for shown. Another
// video driver's SDL hides it, waiting for nothing.
bool TakeWindowOffScreen(SDL_Window* window);
// No window is watched any more, and every error the display still owes
// reaches the program's handler before SDL, stopping its video, gives Xlib
// its own handler back (which exits).
void DrainX11Errors();

} // namespace ui
