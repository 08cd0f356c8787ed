#include "platform/ui/Window.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <limits>
#include <cairo.h>
#include <cstdio>
#include <cmath>

namespace ui {

namespace {

std::vector<Window*>& Windows()
{
    static std::vector<Window*> list;
    return list;
}

// Lays out and draws every window at the end of each turn of the main loop.
void EnsureFrameObserver()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    fnd::RunLoop::main().addTurnObserver([] {
        for (Window* w : std::vector(Windows()))
            if (w->frameRequested()) w->displayIfNeeded();
    });
}

class HeadlessBackend : public Backend {
public:
    float scale(const Window&) const override { return mScale; }
    std::string clipboardText() const override { return mClipboard; }
    void setClipboardText(const std::string& text) override { mClipboard = text; }
    std::string primarySelectionText() const override { return mPrimary; }
    void setPrimarySelectionText(const std::string& text) override { mPrimary = text; }
    float mScale = 1;

private:
    std::string mClipboard, mPrimary;
};

HeadlessBackend& Headless()
{
    static HeadlessBackend headless;
    return headless;
}

Backend* gBackend = nullptr;

// A second touch this near in place and time to the last tap counts as its repeat.
constexpr float kTapRepeatDistance = 40;
constexpr double kTapRepeatSeconds = 0.35;
// Beyond this many separate rectangles the damage becomes their union.
constexpr size_t kMaxDamageRects = 12;
// Rounds of drawing in one frame for views dirtied by others' drawing.
constexpr int kRedrawRounds = 3;

} // namespace

Backend& CurrentBackend() { return gBackend ? *gBackend : Headless(); }

void InstallBackend(Backend* backend) { gBackend = backend; }

void SetHeadlessScale(float scale) { Headless().mScale = scale > 0 ? scale : 1; }

bool IsLandscape(InterfaceOrientation o)
{
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

Window::Window(gfx::Rect frame) : View(frame)
{
    mWindow = this;
    mScreen = &Screen::main();
    mBackend = &CurrentBackend();
    Windows().push_back(this);
    EnsureFrameObserver();
    mDamage.push_back(bounds());
}

Window::~Window()
{
    // Views kept alive elsewhere must not point at a window that is gone.
    mFirstResponder = nullptr;
    mTouches.clear();
    for (auto& v : subviews()) {
        v->mSuperview = nullptr;
        v->setWindowRecursive(nullptr);
    }
    if (mBackend) mBackend->windowDestroyed(*this);
    auto& list = Windows();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

std::shared_ptr<Window> Window::make(gfx::Rect frame) { return make(frame, &Screen::main()); }

std::shared_ptr<Window> Window::make(gfx::Rect frame, Screen* screen)
{
    auto w = std::make_shared<Window>(frame);
    if (screen) w->mScreen = screen;
    w->awake();
    w->mBackend->windowCreated(*w);
    return w;
}

void Window::setScreen(Screen* s)
{
    if (!s) s = &Screen::main();
    if (s == mScreen) return;
    mScreen = s;
    if (mBackend) mBackend->windowScreenChanged(*this);
}

bool Window::isOnExternalScreen() const { return mScreen != &Screen::main(); }

void Window::setHidden(bool hidden)
{
    if (hidden == isHidden()) return;
    View::setHidden(hidden);
    if (mBackend) mBackend->windowVisibilityChanged(*this);
}

std::vector<Window*> Window::allWindows() { return Windows(); }

float Window::scale() const { return mBackend ? mBackend->scale(*this) : 1; }

void Window::setMinimumSizes(gfx::Size landscape, gfx::Size portrait)
{
    auto positive = [](gfx::Size s) { return gfx::Size{std::max(0.0f, s.width), std::max(0.0f, s.height)}; };
    landscape = positive(landscape), portrait = positive(portrait);
    if (landscape == mMinimumLandscape && portrait == mMinimumPortrait) return;
    mMinimumLandscape = landscape, mMinimumPortrait = portrait;
    if (mBackend) mBackend->windowMinimumSizeChanged(*this);
    // Grown on the next turn, not in the middle of whatever set the limits.
    std::weak_ptr<View> weak = weak_from_this();
    fnd::RunLoop::main().performAfter(0, [weak] {
        if (auto self = weak.lock()) {
            auto& w = static_cast<Window&>(*self);
            w.transitionToSize(w.bounds().size);
        }
    });
}

gfx::Size Window::minimumSizeFor(gfx::Size size) const
{
    return size.width > size.height ? mMinimumLandscape : mMinimumPortrait;
}

gfx::Size Window::sizeWithinLimits(gfx::Size size) const
{
    const gfx::Size min = minimumSizeFor(size);
    return {std::max(size.width, min.width), std::max(size.height, min.height)};
}

void Window::setRootViewController(std::shared_ptr<ViewController> vc)
{
    if (vc == mRoot) return;
    auto old = mRoot;
    if (old && mVisible) old->beginAppearanceTransition(false, false);
    if (vc && mVisible) vc->beginAppearanceTransition(true, false);
    if (old && old->mView) old->mView->removeFromSuperview();
    mRoot = vc;
    if (vc) {
        auto v = vc->view();
        v->setFrame(bounds());
        v->setAutoresizingMask(FlexibleSize);
        insertSubview(v, 0);
    }
    if (old && mVisible) old->endAppearanceTransition();
    if (vc && mVisible) vc->endAppearanceTransition();
}

void Window::makeKeyAndVisible()
{
    if (mVisible) return;
    mVisible = true;
    if (mRoot) {
        mRoot->beginAppearanceTransition(true, false);
        mRoot->endAppearanceTransition();
    }
    requestFrame();
}

bool Window::isKeyWindow() const { return mVisible && !Windows().empty() && Windows().front() == this; }

InterfaceOrientation Window::interfaceOrientation() const
{
    gfx::Size s = bounds().size;
    return s.width > s.height ? InterfaceOrientation::LandscapeLeft : InterfaceOrientation::Portrait;
}

// The window lays out again when its size or the status bar changes: the
// root controller's view follows and lays itself out again too.
void Window::layoutSubviews()
{
    if (!mRoot || !mRoot->mView) return;
    mRoot->mView->setFrame(bounds());
    mRoot->mView->setNeedsLayout();
}

void Window::transitionToSize(gfx::Size size, double duration)
{
    // Laid out no smaller than the layout allows, whatever the window manager did.
    size = sizeWithinLimits(size);
    if (size == bounds().size) return;
    const bool turned = IsLandscape(interfaceOrientation()) != (size.width > size.height);
    auto keep = shared_from_this();
    TransitionCoordinator coordinator(size, duration);
    // The root and every controller presented over it hear of the change.
    std::vector<std::shared_ptr<ViewController>> told;
    for (auto c = mRoot; c; c = c->presentedViewController()) told.push_back(c);
    for (auto& c : told) c->viewWillTransitionToSize(size, coordinator);
    if (mScreen == &Screen::main()) {
        // The main window's aspect is the device's orientation.
        mScreen->setBounds({0, 0, size.width, size.height});
        bool landscape = size.width > size.height;
        Device::current().setOrientation(landscape ? DeviceOrientation::LandscapeLeft : DeviceOrientation::Portrait);
        StatusBar::shared().setOrientation(landscape ? InterfaceOrientation::LandscapeLeft
                                                     : InterfaceOrientation::Portrait);
    }
    Animate(duration, [&] {
        setFrame({frame().origin, size});
        coordinator.runAlongside();
        layoutIfNeeded();
    });
    invalidateAll();
    // The other orientation's limits hold now.
    if (turned && mBackend) mBackend->windowMinimumSizeChanged(*this);
    if (onResize) onResize(size);
    if (duration > 0 && !AnimationsInstant()) {
        auto shared = std::make_shared<TransitionCoordinator>(std::move(coordinator));
        fnd::RunLoop::main().performAfter(duration, [shared] { shared->runCompletions(); });
    } else {
        coordinator.runCompletions();
    }
}

// --------------------------------------------------------------- responders

bool Window::makeFirstResponder(Responder* r)
{
    if (r == mFirstResponder) return true;
    Responder* old = mFirstResponder;
    if (old && !old->canResignFirstResponder()) return false;
    mFirstResponder = r;
    if (old) old->firstResponderChanged(false);
    if (r) r->firstResponderChanged(true);
    if (mBackend) mBackend->firstResponderChanged(*this);
    return true;
}

// ------------------------------------------------------------------ touches

// The recognisers on the view and its ancestors that are free to look at a
// new touch (one still holding a gesture for another's failure is not).
static void RecognizersFor(const View* v, std::vector<std::shared_ptr<GestureRecognizer>>& out)
{
    for (const View* p = v; p; p = p->superview())
        for (auto& g : p->gestureRecognizers())
            if (g->isEnabled() && g->state() == GestureState::Possible) out.push_back(g);
}

bool Window::sendMiddleClick(gfx::Point location)
{
    auto keep = shared_from_this();
    auto hit = hitTest(location, nullptr);
    return hit && hit->middleClicked(location);
}

void Window::sendTouches(const std::vector<TouchInput>& inputs, double timestamp, unsigned modifiers)
{
    auto keep = shared_from_this();
    TouchSet began, moved, ended, cancelled;
    for (auto& in : inputs) {
        auto it = mTouches.find(in.id);
        if (in.phase == TouchPhase::Began) {
            if (it != mTouches.end()) continue;  // a touch begins once
            // A touch's hit test carries its event; views that answer touches
            // apart from places (the mixer keeps a burst of touches on one
            // widget) tell the two by it.
            const Event touching(timestamp, {}, modifiers);
            auto hit = hitTest(in.location, &touching);
            // A view that takes one touch only ignores a second one.
            if (hit && !hit->isMultipleTouchEnabled())
                for (auto& [id, t] : mTouches)
                    if (t->view() == hit) hit = nullptr;
            if (!hit) continue;
            float dx = in.location.x - mLastTap.location.x, dy = in.location.y - mLastTap.location.y;
            bool repeat = mLastTap.timestamp >= 0 && timestamp - mLastTap.timestamp <= kTapRepeatSeconds &&
                          std::hypot(dx, dy) <= kTapRepeatDistance;
            int count = repeat ? mLastTap.count + 1 : 1;
            auto t = std::make_shared<Touch>(this, hit,
                                             Touch::State{TouchPhase::Began, in.location, in.location, count, timestamp});
            RecognizersFor(hit.get(), t->recognizers);
            mTouches[in.id] = t;
            began.push_back(t);
        } else if (it != mTouches.end()) {
            auto& t = it->second;
            if (in.phase == TouchPhase::Moved && in.location == t->locationInView(nullptr)) continue;
            t->update(in.phase, in.location, timestamp);
            (in.phase == TouchPhase::Moved ? moved : in.phase == TouchPhase::Ended ? ended : cancelled).push_back(t);
            if (in.phase == TouchPhase::Ended) mLastTap = {in.location, timestamp, t->tapCount()};
        }
    }
    TouchSet all;
    for (auto& [id, t] : mTouches) all.push_back(t);
    Event event(timestamp, all, modifiers);
    if (!began.empty()) deliverTouches(TouchPhase::Began, began, event);
    if (!moved.empty()) deliverTouches(TouchPhase::Moved, moved, event);
    if (!ended.empty()) deliverTouches(TouchPhase::Ended, ended, event);
    if (!cancelled.empty()) deliverTouches(TouchPhase::Cancelled, cancelled, event);
    for (auto it = mTouches.begin(); it != mTouches.end();) {
        auto ph = it->second->phase();
        it = (ph == TouchPhase::Ended || ph == TouchPhase::Cancelled) ? mTouches.erase(it) : std::next(it);
    }
}

void Window::deliverTouches(TouchPhase phase, const TouchSet& touches, const Event& event)
{
    // Recognisers first, one call per recogniser with its own touches.
    std::vector<std::shared_ptr<GestureRecognizer>> seen;
    for (auto& t : touches)
        for (auto& g : t->recognizers)
            if (std::find(seen.begin(), seen.end(), g) == seen.end()) seen.push_back(g);
    for (auto& g : seen) {
        TouchSet mine;
        for (auto& t : touches)
            if (std::find(t->recognizers.begin(), t->recognizers.end(), g) != t->recognizers.end()) mine.push_back(t);
        switch (phase) {
        case TouchPhase::Began: g->touchesBegan(mine, event); break;
        case TouchPhase::Moved: g->touchesMoved(mine, event); break;
        case TouchPhase::Ended: g->touchesEnded(mine, event); break;
        default: g->touchesCancelled(mine, event); break;
        }
    }
    // Then the views: touches a recogniser took are cancelled for their view.
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> byView;
    std::vector<std::pair<std::shared_ptr<View>, TouchSet>> taken;
    for (auto& t : touches) {
        auto v = t->view();
        if (!v || !t->deliveredToView) continue;
        bool recognized = std::any_of(t->recognizers.begin(), t->recognizers.end(), [](auto& g) {
            return g->cancelsTouchesInView() && g->state() == GestureState::Recognized;
        });
        auto& list = recognized && phase != TouchPhase::Began ? taken : byView;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.first == v; });
        if (it == list.end()) list.push_back({v, {t}});
        else it->second.push_back(t);
        if (recognized && phase != TouchPhase::Began) t->deliveredToView = false;
    }
    for (auto& [v, ts] : taken) v->touchesCancelled(ts, &event);
    for (auto& [v, ts] : byView) {
        switch (phase) {
        case TouchPhase::Began: v->touchesBegan(ts, &event); break;
        case TouchPhase::Moved: v->touchesMoved(ts, &event); break;
        case TouchPhase::Ended: v->touchesEnded(ts, &event); break;
        default: v->touchesCancelled(ts, &event); break;
        }
    }
    // A recogniser is ready again once its gesture has ended and it waits for nothing.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled)
        for (auto& g : seen) {
            auto s = g->state();
            if ((s == GestureState::Recognized || s == GestureState::Failed || s == GestureState::Cancelled) &&
                !g->isWaitingForFailure())
                g->reset();
        }
}

void Window::viewLeavingWindow(View* v)
{
    // Touches on a view that leaves are cancelled for it.
    TouchSet gone;
    for (auto& [id, t] : mTouches) {
        auto tv = t->view();
        if (tv && tv->isDescendantOf(v) && t->deliveredToView) gone.push_back(t);
    }
    if (!gone.empty()) {
        TouchSet all;
        for (auto& [id, t] : mTouches) all.push_back(t);
        Event event(fnd::Clock::nowSeconds(), all);
        for (auto& t : gone) {
            t->setPhase(TouchPhase::Cancelled);
            t->deliveredToView = false;
            for (auto& g : t->recognizers) g->touchesCancelled({t}, event);
            t->view()->touchesCancelled({t}, &event);
        }
        for (auto it = mTouches.begin(); it != mTouches.end();)
            it = it->second->phase() == TouchPhase::Cancelled ? mTouches.erase(it) : std::next(it);
    }
    if (auto* fr = dynamic_cast<View*>(mFirstResponder); fr && fr->isDescendantOf(v)) makeFirstResponder(nullptr);
    if (auto* frc = dynamic_cast<ViewController*>(mFirstResponder); frc && frc->isViewLoaded() &&
                                                                    frc->view()->isDescendantOf(v))
        makeFirstResponder(nullptr);
}

// ------------------------------------------------------------------- frames

void Window::requestFrame() { mFrameRequested = true; }

void Window::invalidateRect(gfx::Rect r)
{
    // A view moved to no number covers nothing; a non-number would poison the clip.
    if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) || !std::isfinite(r.height()))
        return;
    // Whole pixels: a pixel composed in part would blend the new frame into the old one.
    const float s = scale();
    r = r.integral(s).intersection(bounds().integral(s));
    if (r.isEmpty()) return;
    requestFrame();
    for (auto& d : mDamage)
        if (d.intersection(r) == r) return;  // already covered
    // Rectangles the new one covers go.
    std::erase_if(mDamage, [&](const gfx::Rect& d) { return r.intersection(d) == d; });
    mDamage.push_back(r);
    if (mDamage.size() <= kMaxDamageRects) return;
    // Too many rectangles. When they nearly fill their union, the union is
    // composed in one pass; when they lie scattered over the window (a
    // mixer's lamps), the two whose union adds the least area become one, so
    // that the space between them is not composed too.
    gfx::Rect all;
    float area = 0;
    for (const gfx::Rect& d : mDamage) {
        all = all.unionWith(d);
        area += d.width() * d.height();
    }
    if (all.width() * all.height() <= 2 * area) {
        mDamage = {all};
        return;
    }
    while (mDamage.size() > kMaxDamageRects) {
        size_t bi = 0, bj = 1;
        float least = std::numeric_limits<float>::infinity();
        for (size_t i = 0; i < mDamage.size(); ++i)
            for (size_t j = i + 1; j < mDamage.size(); ++j) {
                const gfx::Rect u = mDamage[i].unionWith(mDamage[j]);
                const float added = u.width() * u.height() - mDamage[i].width() * mDamage[i].height() -
                                    mDamage[j].width() * mDamage[j].height();
                if (added < least) least = added, bi = i, bj = j;
            }
        const gfx::Rect u = mDamage[bi].unionWith(mDamage[bj]);
        std::vector<gfx::Rect> merged{u};
        for (size_t i = 0; i < mDamage.size(); ++i)
            if (i != bi && i != bj && u.intersection(mDamage[i]) != mDamage[i]) merged.push_back(mDamage[i]);
        mDamage = std::move(merged);
    }
}

void Window::invalidateAll()
{
    mDamage = {bounds()};
    requestFrame();
}

static void RedisplayIn(View& v, const gfx::Rect& r)
{
    if (v.isHidden()) return;
    gfx::Rect local = v.convertRectFromView(r, nullptr).intersection(v.bounds());
    if (!local.isEmpty()) v.setNeedsDisplayInRect(local);
    for (auto& s : v.subviews()) RedisplayIn(*s, r);
}

void Window::redisplayRegion(gfx::Rect r)
{
    for (auto& s : subviews()) RedisplayIn(*s, r);
    invalidateRect(r);
}

void Window::registerDirtyView(View* v)
{
    requestFrame();
    mDirtyViews.push_back(v->weak_from_this());
}

gfx::ImageContext& Window::surface()
{
    float s = scale();
    gfx::Size size = bounds().size;
    if (!mSurface || mSurface->size() != size || mSurface->scale() != s) {
        mSurface = std::make_unique<gfx::ImageContext>(size, s);
        mDamage = {bounds()};
    }
    return *mSurface;
}

void Window::redrawDirtyViews()
{
    // A view may change another one while it draws (a box that sets its
    // label's text). What it dirties is drawn in the same frame, a few rounds
    // at most (a view that dirties itself on every draw waits for the next
    // frame), and each view's damage is asked for again as it is drawn: the
    // damage asked for when it was dirtied may belong to a frame already
    // composed, with the view's old drawing.
    for (int round = 0; round < kRedrawRounds && !mDirtyViews.empty(); ++round) {
        auto views = std::move(mDirtyViews);
        mDirtyViews.clear();
        for (auto& weak : views) {
            auto v = weak.lock();
            if (!v || v->mWindow != this || v->mDirty.isEmpty()) continue;
            if (!v->mHidden) invalidateRect(Compositor::composedRect(*v, v->mDirty.intersection(v->mBounds), scale()));
            Compositor::redrawCache(*v, scale());
        }
    }
}

void Window::displayIfNeeded()
{
    auto keep = shared_from_this();
    mFrameRequested = false;
    if (mSubtreeNeedsLayout || mNeedsLayout) {
        ++mLayoutPasses;
        layoutIfNeeded();
    }
    surface();
    redrawDirtyViews();
    if (mDamage.empty()) return;
    mLastDamage = std::move(mDamage);
    mDamage.clear();
    Compositor::compose(*this, *mSurface, mLastDamage);
    if (cairo_status(mSurface->context().cairo()) != CAIRO_STATUS_SUCCESS) {
        // Whatever broke the window's context, the next frame starts on a new surface.
        std::printf("Window::displayIfNeeded()  %s\n", cairo_status_to_string(cairo_status(mSurface->context().cairo())));
        mSurface.reset();
        requestFrame();
        return;
    }
    if (mBackend) mBackend->present(*this, mLastDamage);
}

bool Window::snapshot(const std::string& path)
{
    displayIfNeeded();
    return surface().writePNG(path);
}

} // namespace ui
