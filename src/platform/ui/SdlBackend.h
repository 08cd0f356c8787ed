#pragma once
// Shows each window in an SDL window of its own and turns the person's input
// into the toolkit's: the mouse is one finger (with Ctrl held a second finger
// mirrors it about the window's centre, for the two-finger screens), its
// middle button a middle click; keys, typed text and an input method's
// composition go the toolkit's way (KeyRouting.h; SdlKeyboard.cpp), the input
// method on only while a first responder that takes typed text has the
// keyboard; the clipboard and the primary selection are the desktop's, focus makes the
// application active or not, no window of the main screen left on the screen
// (each minimised or hidden) sends it to the background and the first one back
// brings it to the foreground, closing the last open window ends it (another
// is hidden), a resize is a size transition and a dropped file is opened. A
// lost audio output device goes to the audio layer. Only the damaged
// rectangles of each frame are uploaded.
//
// SDL's displays are reported to the screens (again after every display
// event). A window on an external screen shows full screen on its display;
// closing it hides it, and its focus changes leave the program's state alone.
//
// Windows draw at the desktop's scale: SDL's own where it scales windows
// (Wayland: window coordinates are points, the drawing has more pixels), else
// `DesktopScale` (X11: the window is that much larger, and its coordinates are
// pixels). A window opens within the usable area of its display, frame and
// all, and keeps to its minimum size: the window manager is asked to, and a
// size below it that comes anyway is put back.

#include "platform/ui/Backend.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace fnd {
class Timer;
}

namespace ui {

class Responder;
struct FrameExtents;

class SdlBackend : public Backend {
public:
    // Null, with one printed line, when SDL's video cannot start.
    static std::unique_ptr<SdlBackend> create();
    ~SdlBackend() override;

    void windowCreated(Window& w) override;
    void windowDestroyed(Window& w) override;
    void windowScreenChanged(Window& w) override;
    void windowVisibilityChanged(Window& w) override;
    void windowMinimumSizeChanged(Window& w) override;
    void present(Window& w, const std::vector<gfx::Rect>& damage) override;
    void setIdleTimerDisabled(bool disabled) override;
    float scale(const Window& w) const override;
    bool hasOnScreenKeyboard() const override { return false; }
    std::string clipboardText() const override;
    void setClipboardText(const std::string& text) override;
    std::string primarySelectionText() const override;
    void setPrimarySelectionText(const std::string& text) override;
    void firstResponderChanged(Window& w) override;
    void applicationTerminating() override;

    // Handles what SDL has queued (the run loop does this 120 times a second).
    void pumpEvents();
    void handle(const SDL_Event& e);
    // The SDL window showing `w` (null when none).
    SDL_Window* sdlWindow(const Window& w) const;
    // Reads back what the SDL window shows, as a PNG (for screenshots under Xvfb).
    bool writeScreenshot(const Window& w, const std::string& path) const;
    // Where the input method was last told the caret is, in SDL window
    // coordinates (empty while text input is off or before it was told).
    gfx::Rect textInputRect() const { return mTextInputRect; }

private:
    SdlBackend();
    struct Shown {
        Window* window;
        SDL_Window* sdl;
        SDL_Renderer* renderer;
        SDL_Texture* texture = nullptr;
        int texW = 0, texH = 0;
        bool hidden = false;
        bool minimized = false;
        bool leftShown = false;     // taken off the screen at the end, but SDL did not hear of it
        bool sdlScales = false;     // SDL scales the window itself (its coordinates are points)
        float coordinates = 1;      // SDL window coordinates per point
        float pixels = 1;           // pixels per point
    };
    Shown* find(unsigned sdlWindowId);
    // Window sizes and scale (SdlWindowSize.cpp).
    void takeScale(Shown& s);
    void fitOnDisplay(Shown& s, const std::optional<FrameExtents>& estimate);
    void sizeChanged(Shown& s, int width, int height);
    void keepMinimumSize(Shown& s);
    void placeWindow(Shown& s, bool Shown::*flag, bool on);
    bool anyOnScreen() const;
    void release(Shown& s);
    void closeRequested(Shown& s);
    void upload(Shown& s, const std::vector<gfx::Rect>& damage);
    // Displays and the windows of external screens (SdlScreens.cpp).
    void reportDisplays();
    bool handleScreensEvent(const SDL_Event& e);
    void placeOnScreen(Shown& s);
    // Keys, typed text and the input method (SdlKeyboard.cpp).
    bool handleKeyboardEvent(const SDL_Event& e);
    void updateTextInput();
    // The program's icon on the window, for the task bar and the window switcher (SdlWindowIcon.cpp).
    static void showProgramIcon(SDL_Window* sdl);

    std::map<const Window*, Shown> mShown;
    float mDesktopScale = 1;
    bool mDropping = false;                  // between a drop's begin and its complete
    std::vector<std::string> mDroppedFiles;  // what it has brought so far
    std::shared_ptr<fnd::Timer> mPump;
    bool mMouseDown = false;
    bool mSecondFinger = false;
    // The first responder text input is on for (only compared, never used:
    // it may have gone), and the caret the input method was told of.
    const Responder* mTypingResponder = nullptr;
    gfx::Rect mTextInputRect;
    bool mAfterCommandKey = false;  // the last event was a key pressed with Ctrl or the left Alt
    unsigned mHeldModifiers = 0;    // KeyModifier bits, as the key events so far leave them
    std::optional<bool> mLatinLayout;  // whether the keyboard's layout types Latin letters (unread: null)
    std::string mComposition;          // what the input method is composing (empty when nothing)
    bool mWindowsLeft = false;  // windows SDL must never be asked to close (release)
};

} // namespace ui
