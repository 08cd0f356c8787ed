/*
 * Keeps a tree of views, each placed in its superview by centre, bounds and transform, and runs
 * layout, redraw, coordinate conversion and hit testing through it. The model values answer
 * queries and touches, while mShown holds what is drawn and so decides which part of the window to
 * repaint. Layout requests climb the tree as flags and are worked off downwards by layoutTree().
 * Dirty areas and layout flags gathered outside a window are kept and handed over when
 * setWindowRecursive() brings the view into one.
 */
#include "platform/ui/View.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

gfx::Color DefaultTintColor() { return gfx::Color::rgb255(0, 122, 255); }

View::View() : View(gfx::Rect{}) {}

View::View(gfx::Rect frame)
{
    mBounds = {0, 0, frame.width(), frame.height()};
    mCenter = frame.center();
    mShown = {mCenter, mBounds.size, 1, {}};
    // Starts wholly dirty, so the view is listed for drawing as soon as it enters a window.
    mDirty = mBounds;
}

View::~View()
{
    // Subviews held elsewhere can outlive this view, so their raw back pointers are cleared.
    for (auto& v : mSubviews) v->mSuperview = nullptr;
}

void View::awake()
{
    if (mAwoken) return;
    // Set before the call, so an awake() made from inside awakeFromLayout() returns at once.
    mAwoken = true;
    awakeFromLayout();
}

// ---------------------------------------------------------------- geometry

static gfx::AffineTransform ToSuperview(gfx::Point center, gfx::Size size, gfx::Point boundsOrigin,
                                        const gfx::AffineTransform& t)
{
    // Moves the middle of the bounds to zero, transforms about it, then moves it to the centre.
    // With size 100 by 40, bounds origin (0, 0), centre (70, 30) and no transform, local (0, 0)
    // lands on (20, 10).
    return gfx::AffineTransform::translation(-(boundsOrigin.x + size.width / 2), -(boundsOrigin.y + size.height / 2))
        .concat(t)
        .concat(gfx::AffineTransform::translation(center.x, center.y));
}

gfx::AffineTransform View::transformToSuperview() const
{
    return ToSuperview(mCenter, mBounds.size, mBounds.origin, mTransform);
}

gfx::Rect View::frame() const
{
    // The bounds origin is left out: scrolling the contents does not move the frame.
    gfx::Rect local{-mBounds.width() / 2, -mBounds.height() / 2, mBounds.width(), mBounds.height()};
    if (mTransform.isIdentity()) return local.offsetBy(mCenter.x, mCenter.y);
    return mTransform.concat(gfx::AffineTransform::translation(mCenter.x, mCenter.y)).apply(local);
}

void View::setFrame(gfx::Rect f)
{
    f = f.standardized();
    // Called before anything is assigned, while the view still has its old values.
    NoteAnimatableChange(*this);
    geometryWillChange();
    gfx::Size old = mBounds.size;
    mCenter = f.center();
    // Under a transform only the centre follows `f`, because the frame's size is then not the size
    // of the bounds.
    if (mTransform.isIdentity()) mBounds.size = f.size;
    mShown.center = mCenter;
    mShown.size = mBounds.size;
    geometryDidChange();
    onSizeChanged(old);
}

void View::setBounds(gfx::Rect b)
{
    NoteAnimatableChange(*this);
    b.size.width = std::max(0.0f, b.size.width);
    b.size.height = std::max(0.0f, b.size.height);
    if (b == mBounds) return;
    geometryWillChange();
    gfx::Size old = mBounds.size;
    mBounds = b;
    // The centre stays put, so a new size grows evenly to both sides. The bounds origin has no
    // shown copy and takes effect at once.
    mShown.size = b.size;
    geometryDidChange();
    onSizeChanged(old);
}

void View::setCenter(gfx::Point c)
{
    if (c == mCenter) return;
    NoteAnimatableChange(*this);
    geometryWillChange();
    mCenter = c;
    mShown.center = c;
    geometryDidChange();
}

void View::setTransform(const gfx::AffineTransform& t)
{
    NoteAnimatableChange(*this);
    geometryWillChange();
    mTransform = t;
    mShown.transform = t;
    geometryDidChange();
}

// Changes only what is drawn: frame(), conversions and hit tests keep using the model values.
void View::setPresentation(const Presentation& p)
{
    geometryWillChange();
    mShown = p;
    geometryDidChange();
}

void View::onSizeChanged(gfx::Size old)
{
    // A change of bounds origin alone stops here, with neither redraw nor layout.
    if (old == mBounds.size) return;
    mDirty = mBounds;  // a new size is drawn anew
    if (mWindow) mWindow->registerDirtyView(this);
    if (mAutoresizesSubviews) resizeSubviews(old);
    setNeedsLayout();
    // The superview may arrange other views by this one's size, so it lays out again too.
    if (mSuperview) mSuperview->setNeedsLayout();
}

// Invalidates the area covered with the old values, so it must run before they change;
// geometryDidChange() does the same for the new ones. Hidden views cover nothing and are skipped.
void View::geometryWillChange()
{
    if (mWindow && mWindow != this && !mHidden) mWindow->invalidateRect(visibleRectInWindow());
}

void View::geometryDidChange()
{
    if (mWindow && mWindow != this && !mHidden) mWindow->invalidateRect(visibleRectInWindow());
}

gfx::AffineTransform View::transformToRoot() const
{
    gfx::AffineTransform t;
    // Ends below the view that has no superview: that root's own placement is not applied, so
    // results are in its coordinates.
    for (const View* v = this; v && v->mSuperview; v = v->mSuperview) t = t.concat(v->transformToSuperview());
    return t;
}

gfx::Rect View::visibleRectInWindow() const
{
    // Drawn with the presentation values: those are what is on screen.
    gfx::AffineTransform t;
    for (const View* v = this; v && v->mSuperview; v = v->mSuperview)
        t = t.concat(ToSuperview(v->mShown.center, v->mShown.size, v->mBounds.origin, v->mShown.transform));
    gfx::Rect r = t.apply(gfx::Rect{mBounds.origin, mShown.size});
    // Without clipping, subviews can stick out of this view, so their areas are added.
    if (!mClips) {
        for (auto& s : mSubviews)
            if (!s->mHidden) r = r.unionWith(s->visibleRectInWindow());
    }
    return r;
}

// -------------------------------------------------------------- appearance

void View::setAlpha(float a)
{
    a = std::clamp(a, 0.0f, 1.0f);
    // After setPresentation() the shown alpha can differ from the model's, so both must match
    // before the call is dropped.
    if (a == mAlpha && a == mShown.alpha) return;
    NoteAnimatableChange(*this);
    mAlpha = a;
    mShown.alpha = a;
    geometryDidChange();
}

void View::setHidden(bool hidden)
{
    if (hidden == mHidden) return;
    if (hidden) {
        // geometryWillChange() ignores a hidden view, so hiding invalidates before the flag is
        // set, and showing does so after it is cleared.
        geometryWillChange();
        mHidden = true;
        if (mWindow) mWindow->viewLeavingWindow(this);
    } else {
        mHidden = false;
        geometryDidChange();
    }
}

void View::setClipsToBounds(bool clips)
{
    // The covered area itself depends on mClips, hence the calls on both sides of the change.
    geometryWillChange();
    mClips = clips;
    geometryDidChange();
}

void View::setBackgroundColor(const gfx::Color& c)
{
    if (c == mBackground) return;
    mBackground = c;
    geometryDidChange();
}

gfx::Color View::tintColor() const
{
    for (const View* v = this; v; v = v->mSuperview)
        if (v->mTint) return *v->mTint;
    return DefaultTintColor();
}

void View::setTintColor(std::optional<gfx::Color> c)
{
    mTint = c;
    tintChangedRecursive();
}

void View::tintChangedRecursive()
{
    tintColorDidChange();
    // A subview with its own tint shields everything below it from the change.
    for (auto& s : mSubviews)
        if (!s->mTint) s->tintChangedRecursive();
}

std::shared_ptr<View> View::viewWithTag(int tag)
{
    // Searches depth first, a view before its subviews; where tags repeat, the first one met wins.
    if (mTag == tag) return shared_from_this();
    for (auto& s : mSubviews)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

// -------------------------------------------------------------------- tree

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), mSubviews.size()); }

void View::insertSubview(std::shared_ptr<View> view, size_t index)
{
    // Inserting an ancestor would close the tree into a loop.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    if (view->mSuperview == this) {
        // Moving within the same superview only reorders it.
        auto it = std::find(mSubviews.begin(), mSubviews.end(), view);
        size_t from = static_cast<size_t>(it - mSubviews.begin());
        mSubviews.erase(it);
        // Erasing shifted the later views down by one: in [A, B, C], moving A to index 2 inserts
        // at 1 and gives [B, A, C].
        if (index > from) --index;
        mSubviews.insert(mSubviews.begin() + static_cast<long>(std::min(index, mSubviews.size())), view);
        view->geometryDidChange();
        return;
    }
    view->willMoveToSuperview(this);
    // This clears the view's window, so a move between superviews in one window is still reported
    // as leaving and entering.
    if (view->mSuperview) view->removeFromSuperview();
    // setWindowRecursive() notifies only the views below, so the inserted view's own window calls
    // are made here.
    if (view->mWindow != mWindow) view->willMoveToWindow(mWindow);
    view->mSuperview = this;
    // The size is read again because the callbacks above may have changed the list; an index past
    // the end appends.
    mSubviews.insert(mSubviews.begin() + static_cast<long>(std::min(index, mSubviews.size())), view);
    bool windowChanged = view->mWindow != mWindow;
    view->setWindowRecursive(mWindow);
    view->geometryDidChange();
    view->didMoveToSuperview();
    didAddSubview(view.get());
    if (windowChanged) view->didMoveToWindow();
    setNeedsLayout();
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling)
{
    auto it = std::find_if(mSubviews.begin(), mSubviews.end(), [&](auto& s) { return s.get() == sibling; });
    // With an unknown sibling the view goes in front of all the others.
    insertSubview(std::move(view), it == mSubviews.end() ? mSubviews.size() : size_t(it - mSubviews.begin()) + 1);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling)
{
    auto it = std::find_if(mSubviews.begin(), mSubviews.end(), [&](auto& s) { return s.get() == sibling; });
    // With an unknown sibling the view goes behind all the others.
    insertSubview(std::move(view), it == mSubviews.end() ? 0 : size_t(it - mSubviews.begin()));
}

void View::removeFromSuperview()
{
    View* sup = mSuperview;
    if (!sup) return;
    auto self = shared_from_this();  // the superview held the last reference, perhaps
    // Must run while superview and window are still set, as the covered area is worked out from
    // them.
    geometryWillChange();
    Window* oldWindow = mWindow;
    if (oldWindow) {
        oldWindow->viewLeavingWindow(this);
        willMoveToWindow(nullptr);
    }
    willMoveToSuperview(nullptr);
    sup->willRemoveSubview(this);
    auto& subs = sup->mSubviews;
    subs.erase(std::remove(subs.begin(), subs.end(), self), subs.end());
    mSuperview = nullptr;
    setWindowRecursive(nullptr);
    didMoveToSuperview();
    if (oldWindow) didMoveToWindow();
    sup->setNeedsLayout();
}

void View::bringSubviewToFront(const View* view)
{
    auto it = std::find_if(mSubviews.begin(), mSubviews.end(), [&](auto& s) { return s.get() == view; });
    if (it == mSubviews.end()) return;
    // Holds a reference across the erase, which might otherwise drop the last one.
    auto keep = *it;
    mSubviews.erase(it);
    mSubviews.push_back(keep);
    keep->geometryDidChange();
}

void View::sendSubviewToBack(const View* view)
{
    auto it = std::find_if(mSubviews.begin(), mSubviews.end(), [&](auto& s) { return s.get() == view; });
    if (it == mSubviews.end()) return;
    auto keep = *it;
    mSubviews.erase(it);
    mSubviews.insert(mSubviews.begin(), keep);
    keep->geometryDidChange();
}

bool View::isDescendantOf(const View* view) const
{
    for (const View* v = this; v; v = v->mSuperview)
        if (v == view) return true;
    return false;
}

void View::setWindowRecursive(Window* w)
{
    if (mWindow == w && w != this) {
        for (auto& s : mSubviews) s->setWindowRecursive(w);
        return;
    }
    bool changes = mWindow != w;
    mWindow = w;
    // Hands over work that gathered outside the window: first the dirty area, then pending layout,
    // which marks the ancestors and requests a frame.
    if (w && !mDirty.isEmpty()) w->registerDirtyView(this);
    if (w && (mNeedsLayout || mSubtreeNeedsLayout)) markAncestorsLayout();
    for (auto& s : mSubviews) {
        if (changes && s->mWindow != w) s->willMoveToWindow(w);
        bool childChanges = s->mWindow != w;
        s->setWindowRecursive(w);
        if (childChanges) s->didMoveToWindow();
    }
    if (changes && mController) mController->viewWindowChanged();
}

// ------------------------------------------------------------------ layout

void View::resizeSubviews(gfx::Size oldSize)
{
    for (auto& s : mSubviews) s->autoresize(oldSize, mBounds.size);
}

// Spreads `delta` over the flexible parts of one axis in proportion to their
// present lengths (equally when they are all zero), as the platform does.
static void Distribute(float delta, bool flex[3], float len[3])
{
    float total = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i)
        if (flex[i]) total += len[i], ++count;
    if (count == 0) return;
    for (int i = 0; i < 3; ++i) {
        if (!flex[i]) continue;
        // A view overhanging its superview has a negative margin, so the total can fall below
        // zero; that case is split equally too.
        len[i] += total > 0 ? delta * len[i] / total : delta / static_cast<float>(count);
    }
}

void View::autoresize(gfx::Size oldSuper, gfx::Size newSuper)
{
    if (mAutoresizing == AutoresizingNone) return;
    gfx::Rect f = frame();
    bool fx[3] = {bool(mAutoresizing & FlexibleLeftMargin), bool(mAutoresizing & FlexibleWidth),
                  bool(mAutoresizing & FlexibleRightMargin)};
    float lx[3] = {f.x(), f.width(), oldSuper.width - f.maxX()};
    // Say left 20, width 60 and right 20 in a superview of 100 that grows to 140, with width and
    // right margin flexible. The 40 is shared 60 to 20: width becomes 90, right margin 30, and
    // left stays 20.
    Distribute(newSuper.width - oldSuper.width, fx, lx);
    bool fy[3] = {bool(mAutoresizing & FlexibleTopMargin), bool(mAutoresizing & FlexibleHeight),
                  bool(mAutoresizing & FlexibleBottomMargin)};
    float ly[3] = {f.y(), f.height(), oldSuper.height - f.maxY()};
    Distribute(newSuper.height - oldSuper.height, fy, ly);
    // Shrinking can overshoot: a width of 20 that alone takes a change of -30 comes to -10 and is
    // held at 0.
    setFrame({lx[0], ly[0], std::max(0.0f, lx[1]), std::max(0.0f, ly[1])});
}

void View::markAncestorsLayout()
{
    // Stops at the first marked ancestor, relying on an earlier climb to have marked those above
    // it. The frame is requested either way.
    for (View* v = mSuperview; v && !v->mSubtreeNeedsLayout; v = v->mSuperview) v->mSubtreeNeedsLayout = true;
    if (mWindow) mWindow->requestFrame();
}

void View::setNeedsLayout()
{
    mNeedsLayout = true;
    mSubtreeNeedsLayout = true;
    markAncestorsLayout();
}

void View::layoutIfNeeded() { layoutTree(); }

void View::layoutTree()
{
    if (!mSubtreeNeedsLayout && !mNeedsLayout) return;
    // Layout code may remove this view and drop the last outside reference to it.
    auto keep = shared_from_this();
    if (mNeedsLayout) {
        // Cleared first, so a request made during layoutSubviews() survives for the next pass.
        mNeedsLayout = false;
        if (mController) mController->viewWillLayoutSubviews();
        layoutSubviews();
        if (mController) mController->viewDidLayoutSubviews();
    }
    // Cleared before the walk, so a request from a subview's layout can mark this view again.
    mSubtreeNeedsLayout = false;
    // Layout may add or remove subviews: walk a copy.
    auto subs = mSubviews;
    // Skips a view that an earlier one's layout has taken out of this superview.
    for (auto& s : subs)
        if (s->mSuperview == this) s->layoutTree();
}

void View::layoutSubviews() {}

void View::sizeToFit()
{
    gfx::Size s = sizeThatFits(mBounds.size);
    gfx::Rect f = frame();
    setFrame({f.origin, s});
}

// ----------------------------------------------------------------- drawing

void View::setNeedsDisplay() { setNeedsDisplayInRect(mBounds); }

void View::setNeedsDisplayInRect(gfx::Rect r)
{
    // An area wholly outside the bounds is dropped and causes no frame.
    r = r.intersection(mBounds);
    if (r.isEmpty()) return;
    // A view already dirty is already on its window's list for the next frame.
    bool listed = !mDirty.isEmpty();
    mDirty = mDirty.unionWith(r);
    if (mWindow) {
        if (!listed) mWindow->registerDirtyView(this);
        else mWindow->requestFrame();
        if (!mHidden) mWindow->invalidateRect(transformToRoot().apply(r));
    }
}

// ------------------------------------------------------------- coordinates

gfx::Point View::convertPointToView(gfx::Point p, const View* view) const
{
    // Goes by way of the root, so both views must share one; a null `view` leaves the point in
    // root coordinates.
    gfx::Point root = transformToRoot().apply(p);
    return view ? view->transformToRoot().inverted().apply(root) : root;
}

gfx::Point View::convertPointFromView(gfx::Point p, const View* view) const
{
    gfx::Point root = view ? view->transformToRoot().apply(p) : p;
    return transformToRoot().inverted().apply(root);
}

gfx::Rect View::convertRectToView(gfx::Rect r, const View* view) const
{
    gfx::AffineTransform t = transformToRoot();
    if (view) t = t.concat(view->transformToRoot().inverted());
    return t.apply(r);
}

gfx::Rect View::convertRectFromView(gfx::Rect r, const View* view) const
{
    gfx::AffineTransform t = view ? view->transformToRoot() : gfx::AffineTransform{};
    return t.concat(transformToRoot().inverted()).apply(r);
}

// ----------------------------------------------------------------- touches

bool View::pointInside(gfx::Point p, const Event*) const { return mBounds.contains(p); }

std::shared_ptr<View> View::hitTest(gfx::Point p, const Event* event)
{
    if (!isReachable()) return nullptr;
    // Asked before the subviews, so a part of a subview sticking out of these bounds takes no
    // touches even where it is visible.
    if (!pointInside(p, event)) return nullptr;
    // Later subviews lie in front, so they are asked first.
    for (auto it = mSubviews.rbegin(); it != mSubviews.rend(); ++it) {
        auto sub = *it;
        // Uses model geometry, so during an animation touches go by the final place. The negated
        // test below also skips a determinant that is NaN.
        gfx::AffineTransform t = sub->transformToSuperview();
        // Scaled to nothing: no point lies on it.
        if (!(std::fabs(t.a * t.d - t.b * t.c) > 1e-12f)) continue;
        gfx::Point q = t.inverted().apply(p);
        if (auto hit = sub->hitTest(q, event)) return hit;
    }
    return shared_from_this();
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> g)
{
    if (!g) return;
    g->attach(this);
    mRecognizers.push_back(std::move(g));
}

void View::removeGestureRecognizer(const GestureRecognizer* g)
{
    auto it = std::find_if(mRecognizers.begin(), mRecognizers.end(), [&](auto& r) { return r.get() == g; });
    if (it == mRecognizers.end()) return;
    (*it)->attach(nullptr);
    // Follows the detaching, since erasing may drop the last reference.
    mRecognizers.erase(it);
}

// True also when there is nothing to end: no window, or no first responder within this view.
// Unforced, the responder's own answer is returned.
bool View::endEditing(bool force)
{
    if (!mWindow) return true;
    Responder* first = mWindow->firstResponder();
    auto* firstView = dynamic_cast<View*>(first);
    if (!firstView || !firstView->isDescendantOf(this)) return true;
    if (force) return mWindow->makeFirstResponder(nullptr);
    return first->resignFirstResponder();
}

Responder* View::nextResponder() const
{
    // A view with a controller names it instead of the superview, so the controller comes next in
    // the chain.
    if (mController) return mController;
    return mSuperview;
}

} // namespace ui
