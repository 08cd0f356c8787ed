#pragma once
// The retained view tree. A view has a frame in its superview, bounds of its
// own (whose origin scrolls the content), a centre and a transform about that
// centre; it draws itself with `drawRect` into a cached surface that is
// redrawn only where it was marked dirty, and the window composes the caches.
//
// Layout is coalesced: `setNeedsLayout` marks the view and the next frame
// runs one pass over the window (`layoutSubviews` top-down). Hit testing
// skips hidden views, views with alpha below 0.01 and views whose user
// interaction is off, as screens built on top expect.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Responder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gfx {
class Context;
class ImageContext;
}

namespace ui {

class Window;
class ViewController;
class GestureRecognizer;

// Which margins and sizes follow the superview when its size changes.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
    FlexibleSize = FlexibleWidth | FlexibleHeight,
    FlexibleMargins = FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin,
};

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, TopLeft };

class View : public Responder, public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(gfx::Rect frame);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    template <typename T = View, typename... A> static std::shared_ptr<T> make(A&&... args)
    {
        auto v = std::make_shared<T>(std::forward<A>(args)...);
        v->awake();
        return v;
    }
    // The set-up a view decoded from an interface file would run; views made
    // with `make` and by named layouts both go through it once.
    virtual void awakeFromLayout() {}
    void awake();

    // --- Geometry ---
    gfx::Rect frame() const;
    void setFrame(gfx::Rect frame);
    gfx::Rect bounds() const { return mBounds; }
    void setBounds(gfx::Rect bounds);
    gfx::Point center() const { return mCenter; }
    void setCenter(gfx::Point center);
    const gfx::AffineTransform& transform() const { return mTransform; }
    void setTransform(const gfx::AffineTransform& t);
    // Screens that scroll change only the origin.
    void setBoundsOrigin(gfx::Point origin) { setBounds({origin, mBounds.size}); }

    // --- Appearance ---
    float alpha() const { return mAlpha; }
    void setAlpha(float a);
    bool isHidden() const { return mHidden; }
    virtual void setHidden(bool hidden);
    bool isOpaque() const { return mOpaque; }
    void setOpaque(bool opaque) { mOpaque = opaque; }
    bool clipsToBounds() const { return mClips; }
    void setClipsToBounds(bool clips);
    const gfx::Color& backgroundColor() const { return mBackground; }
    void setBackgroundColor(const gfx::Color& c);
    ContentMode contentMode() const { return mContentMode; }
    void setContentMode(ContentMode m) { mContentMode = m; }
    // The nearest tint set on this view or an ancestor; the system blue when none.
    gfx::Color tintColor() const;
    void setTintColor(std::optional<gfx::Color> c);
    virtual void tintColorDidChange() { setNeedsDisplay(); }

    int tag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }
    // Depth first, this view included.
    std::shared_ptr<View> viewWithTag(int tag);
    bool isUserInteractionEnabled() const { return mInteraction; }
    void setUserInteractionEnabled(bool on) { mInteraction = on; }
    bool isMultipleTouchEnabled() const { return mMultiTouch; }
    void setMultipleTouchEnabled(bool on) { mMultiTouch = on; }
    bool isExclusiveTouch() const { return mExclusiveTouch; }
    void setExclusiveTouch(bool on) { mExclusiveTouch = on; }
    // For the test driver, the view tree dump and the uigallery.
    virtual std::string className() const { return "View"; }
    // A title a person would read on it (buttons, labels); empty for plain views.
    virtual std::string accessibilityTitle() const { return {}; }

    // --- Tree ---
    View* superview() const { return mSuperview; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return mSubviews; }
    Window* window() const { return mWindow; }
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, size_t index);
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendantOf(const View* view) const;
    virtual void willMoveToSuperview(View* newSuperview) { (void)newSuperview; }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) { (void)newWindow; }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* view) { (void)view; }
    virtual void willRemoveSubview(View* view) { (void)view; }

    // --- Autoresizing and layout ---
    unsigned autoresizingMask() const { return mAutoresizing; }
    void setAutoresizingMask(unsigned mask) { mAutoresizing = mask; }
    bool autoresizesSubviews() const { return mAutoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { mAutoresizesSubviews = on; }
    void setNeedsLayout();
    bool needsLayout() const { return mNeedsLayout; }
    // Lays out this view and its subtree now if any of it is marked.
    void layoutIfNeeded();
    virtual void layoutSubviews();
    virtual gfx::Size sizeThatFits(gfx::Size size) const { (void)size; return mBounds.size; }
    void sizeToFit();

    // --- Drawing ---
    void setNeedsDisplay();
    void setNeedsDisplayInRect(gfx::Rect r);
    // Draws the view's own content, in bounds coordinates, clipped to `dirty`.
    virtual void drawRect(gfx::Context& cx, gfx::Rect dirty) { (void)cx; (void)dirty; }
    // How often drawRect ran (tests and the benchmark check what a repaint touched).
    int drawCount() const { return mDrawCount; }

    // --- Coordinates ---
    // `view` null means the window (or the top of the tree when not in one).
    gfx::Point convertPointToView(gfx::Point p, const View* view) const;
    gfx::Point convertPointFromView(gfx::Point p, const View* view) const;
    gfx::Rect convertRectToView(gfx::Rect r, const View* view) const;
    gfx::Rect convertRectFromView(gfx::Rect r, const View* view) const;
    // Bounds coordinates to the top of the tree (the window's coordinates).
    gfx::AffineTransform transformToRoot() const;
    // Superview coordinates from this view's bounds coordinates.
    gfx::AffineTransform transformToSuperview() const;

    // --- Touches ---
    // Whether a touch could reach this view and what it holds: not hidden,
    // not all but transparent, open to interaction.
    bool isReachable() const { return !mHidden && mInteraction && mAlpha >= 0.01f; }
    virtual std::shared_ptr<View> hitTest(gfx::Point p, const Event* event);
    virtual bool pointInside(gfx::Point p, const Event* event) const;
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> g);
    void removeGestureRecognizer(const GestureRecognizer* g);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return mRecognizers; }
    // Resigns the first responder in this subtree; `force` ignores refusals.
    bool endEditing(bool force);

    Responder* nextResponder() const override;
    ViewController* viewController() const { return mController; }

    // --- Animation (see Animation.h): the values being shown while animating ---
    struct Presentation {
        gfx::Point center;
        gfx::Size size;
        float alpha = 1;
        gfx::AffineTransform transform;
    };
    const Presentation& presentation() const { return mShown; }
    void setPresentation(const Presentation& p);

    // The rectangle the subtree covers on screen, in window coordinates.
    gfx::Rect visibleRectInWindow() const;

protected:
    Window* responderWindow() const override { return mWindow; }
    // Sets a field that the drawing reads and redraws when it changed.
    template <typename T, typename V> void setDrawn(T& field, V&& value)
    {
        if (field == value) return;
        field = std::forward<V>(value);
        setNeedsDisplay();
    }

private:
    friend class Window;
    friend class ViewController;
    friend class Compositor;
    friend struct ViewAccess;

    void setWindowRecursive(Window* w);
    void resizeSubviews(gfx::Size oldSize);
    void autoresize(gfx::Size oldSuper, gfx::Size newSuper);
    void geometryWillChange();
    void geometryDidChange();
    void markAncestorsLayout();
    void layoutTree();
    void onSizeChanged(gfx::Size oldSize);
    void tintChangedRecursive();

    View* mSuperview = nullptr;
    Window* mWindow = nullptr;
    ViewController* mController = nullptr;
    std::vector<std::shared_ptr<View>> mSubviews;
    std::vector<std::shared_ptr<GestureRecognizer>> mRecognizers;

    gfx::Rect mBounds;
    gfx::Point mCenter;
    gfx::AffineTransform mTransform;
    Presentation mShown;
    float mAlpha = 1;
    bool mHidden = false;
    bool mOpaque = true;
    bool mClips = false;
    bool mInteraction = true;
    bool mMultiTouch = false;
    bool mExclusiveTouch = false;
    bool mAwoken = false;
    gfx::Color mBackground;
    std::optional<gfx::Color> mTint;
    ContentMode mContentMode = ContentMode::ScaleToFill;
    int mTag = 0;
    unsigned mAutoresizing = AutoresizingNone;
    bool mAutoresizesSubviews = true;
    bool mNeedsLayout = true;
    bool mSubtreeNeedsLayout = true;

    // Drawing cache: redrawn where `mDirty` says, composed by the window.
    std::unique_ptr<gfx::ImageContext> mCache;
    gfx::Rect mDirty;
    bool mCacheHasInk = false;
    int mDrawCount = 0;
};

using ViewRef = std::shared_ptr<View>;

// The tint views use when none is set.
gfx::Color DefaultTintColor();

} // namespace ui
