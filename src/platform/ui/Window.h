#pragma once
// A window: the top of a view tree, shown on one screen. It owns the composed
// surface the backend shows, the dirty region of the next frame, the touches
// in flight and the first responder. Every window is laid out and drawn once
// per frame, at the end of a turn of the main run loop.

#include "platform/graphics/Geometry.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/View.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gfx {
class ImageContext;
}

namespace ui {

class Screen;
class ViewController;
class Backend;

enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
bool IsLandscape(InterfaceOrientation o);

class Window : public View {
public:
    explicit Window(gfx::Rect frame);
    ~Window() override;
    std::string className() const override { return "Window"; }

    static std::shared_ptr<Window> make(gfx::Rect frame);
    // A window on another screen (an external display's, where it shows full screen).
    static std::shared_ptr<Window> make(gfx::Rect frame, Screen* screen);
    // Every window alive, oldest first.
    static std::vector<Window*> allWindows();

    Screen* screen() const { return mScreen; }
    // Moves the window to the screen; the backend shows it there.
    void setScreen(Screen* s);
    // A window on an external screen: closing it or giving it the focus
    // neither ends the program nor changes whether it is active.
    bool isOnExternalScreen() const;
    // Hiding a window takes it off the screen.
    void setHidden(bool hidden) override;
    float scale() const;

    std::shared_ptr<ViewController> rootViewController() const { return mRoot; }
    void setRootViewController(std::shared_ptr<ViewController> vc);
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool isVisible() const { return mVisible; }

    // The orientation the window's aspect implies.
    InterfaceOrientation interfaceOrientation() const;
    // Resizes the window as a rotation or a resize would: the controllers get
    // their size-transition calls and the tree autoresizes. A size below the
    // minimum is held to it.
    void transitionToSize(gfx::Size size, double duration = 0);
    // The smallest size the window may take in points, landscape and portrait
    // each their own (none by default): a size's aspect decides which holds,
    // a square counting as portrait as its orientation does. The backend asks
    // the desktop to keep to the current one; a window below new limits
    // grows to them on the next turn.
    void setMinimumSizes(gfx::Size landscape, gfx::Size portrait);
    gfx::Size minimumSize() const { return minimumSizeFor(bounds().size); }
    gfx::Size minimumSizeFor(gfx::Size size) const;
    // The size held to the minimum of its orientation.
    gfx::Size sizeWithinLimits(gfx::Size size) const;

    // --- Responders ---
    Responder* firstResponder() const { return mFirstResponder; }
    bool makeFirstResponder(Responder* r);

    // --- Touches (from the backend or the test driver), window coordinates ---
    struct TouchInput {
        int id;           // stays the same from began to ended
        TouchPhase phase; // Began, Moved, Ended or Cancelled
        gfx::Point location;
    };
    // `modifiers`: the keys held meanwhile (KeyModifier bits), for the touches' event.
    void sendTouches(const std::vector<TouchInput>& inputs, double timestamp, unsigned modifiers = 0);
    size_t activeTouchCount() const { return mTouches.size(); }
    // The mouse's middle button, pressed at a point: offered to the view
    // there and the responders after it. True when one took it.
    bool sendMiddleClick(gfx::Point location);

    // --- Keys and typed text (from the backend or the test driver; KeyRouting.cpp) ---
    // True when something took the key.
    bool sendKey(const KeyEvent& key);
    // Text typed or committed by an input method, for the first responder;
    // false when there is none to take it.
    bool sendText(const std::string& text);
    // What an input method is composing (Responder::setMarkedText), for the
    // first responder; false when there is none to take it.
    bool sendComposition(const std::string& text, size_t caret);

    // --- Frames ---
    // Lays out and draws what is dirty; the backend then shows `lastDamage()`
    // (the rectangles of the last frame that drew anything).
    void displayIfNeeded();
    bool frameRequested() const { return mFrameRequested; }
    void requestFrame();
    const std::vector<gfx::Rect>& lastDamage() const { return mLastDamage; }
    int layoutPassCount() const { return mLayoutPasses; }
    // Marks the whole window for recomposing (a full repaint).
    void invalidateAll();
    // Every view under the rectangle (window coordinates) draws that part of
    // itself again: what an expose of the screen asks for.
    void redisplayRegion(gfx::Rect r);
    gfx::ImageContext& surface();
    // Writes the composed window to a PNG (draws first what is pending).
    bool snapshot(const std::string& path);

    Backend* backend() const { return mBackend; }
    void setBackend(Backend* b) { mBackend = b; }

    // Size transitions, once the controllers were told (the backend listens).
    std::function<void(gfx::Size)> onResize;

    void layoutSubviews() override;

private:
    friend class View;
    void invalidateRect(gfx::Rect windowRect);
    void registerDirtyView(View* v);
    void viewLeavingWindow(View* v);
    void redrawDirtyViews();
    void compose(const std::vector<gfx::Rect>& damage);
    void deliverTouches(TouchPhase phase, const TouchSet& touches, const Event& event);

    Screen* mScreen = nullptr;
    Backend* mBackend = nullptr;
    gfx::Size mMinimumLandscape, mMinimumPortrait;
    std::shared_ptr<ViewController> mRoot;
    bool mVisible = false;
    Responder* mFirstResponder = nullptr;
    std::map<int, TouchRef> mTouches;
    struct LastTap {
        gfx::Point location;
        double timestamp = -1;
        int count = 0;
    } mLastTap;

    std::vector<std::weak_ptr<View>> mDirtyViews;
    std::vector<gfx::Rect> mDamage;
    std::vector<gfx::Rect> mLastDamage;
    std::unique_ptr<gfx::ImageContext> mSurface;
    bool mFrameRequested = false;
    int mLayoutPasses = 0;
};

using WindowRef = std::shared_ptr<Window>;

} // namespace ui
