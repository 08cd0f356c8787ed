#pragma once
// What shows windows to a person: the headless backend shows nothing (tests
// read the composed surfaces), the SDL backend opens one window per window.

#include "platform/graphics/Geometry.h"

#include <string>
#include <vector>

namespace ui {

class Window;

class Backend {
public:
    virtual ~Backend() = default;
    virtual void windowCreated(Window& w) { (void)w; }
    virtual void windowDestroyed(Window& w) { (void)w; }
    // The window moved to another screen, or was hidden or shown.
    virtual void windowScreenChanged(Window& w) { (void)w; }
    virtual void windowVisibilityChanged(Window& w) { (void)w; }
    // The window's smallest size changed (`Window::minimumSize`, in points).
    virtual void windowMinimumSizeChanged(Window& w) { (void)w; }
    // After a frame was composed: the damaged rectangles, in window points.
    virtual void present(Window& w, const std::vector<gfx::Rect>& damage) { (void)w; (void)damage; }
    // Screensaver inhibit (the idle timer).
    virtual void setIdleTimerDisabled(bool disabled) { (void)disabled; }
    // The scale the backend draws the window at (pixels per point).
    virtual float scale(const Window& w) const { (void)w; return 1; }
    // Whether a keyboard slides over the window when a text field takes focus
    // (the headless backend models the device's; a desktop types on its own).
    virtual bool hasOnScreenKeyboard() const { return true; }
    // The desktop's clipboard, text only (none here; the headless backend keeps its own,
    // which tests read and fill).
    virtual std::string clipboardText() const { return {}; }
    virtual void setClipboardText(const std::string& text) { (void)text; }
    // The desktop's primary selection (X11's: what was last selected, pasted
    // with the middle button), kept as the clipboard is.
    virtual std::string primarySelectionText() const { return {}; }
    virtual void setPrimarySelectionText(const std::string& text) { (void)text; }
    // The window's first responder changed: whether it takes typed text, and
    // where, may have too.
    virtual void firstResponderChanged(Window& w) { (void)w; }
    // The program is ending: its windows leave the screen now, before it
    // saves and lets its sound go, which may take the audio device a while.
    virtual void applicationTerminating() {}
};

// The backend windows attach to when they are made (headless until one is installed).
Backend& CurrentBackend();
void InstallBackend(Backend* backend);
// The headless backend's pixels per point (1 unless a test or `--png --scale` asks
// for the picture a high-density screen shows).
void SetHeadlessScale(float scale);

} // namespace ui
