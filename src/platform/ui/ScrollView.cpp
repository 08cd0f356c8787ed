/*
 * Scrolls by moving the bounds origin. Drags, wheel notches, code and animation steps all end in
 * applyOffset(), which skips unchanged offsets and otherwise runs didScroll() to re-place the
 * overlay and bars and tell the delegate. The nested recogniser turns one finger into panBegan(),
 * panMoved() and panEnded(); the last picks a resting point and starts a timer that eases towards
 * it. A tween serves animated offsets from code, and starting a drag or setting an offset stops
 * both kinds of motion first.
 */
#include "platform/ui/ScrollView.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>

namespace ui {

// Follows the first finger on the scroll view or its content; once it has
// moved past the threshold it is recognised (the content's view gets
// touchesCancelled) and every further move scrolls.
class ScrollView::Pan : public GestureRecognizer {
public:
    explicit Pan(ScrollView& owner) : mOwner(owner) {}

    void touchesBegan(const TouchSet& touches, const Event&) override
    {
        // One finger is followed at a time; further fingers are ignored until this one ends.
        if (mTouch || touches.empty()) return;
        auto v = touches.front()->view();
        // Failing at once leaves the touch with a view that must keep it, by default a control.
        if (!mOwner.isScrollEnabled() || (v && v.get() != &mOwner && !mOwner.touchesShouldCancelInContentView(*v))) {
            setState(GestureState::Failed);
            return;
        }
        mTouch = touches.front();
        mStart = mLast = mPrev = mTouch->locationInView(nullptr);
        mLastT = mPrevT = mTouch->timestamp();
    }
    void touchesMoved(const TouchSet& touches, const Event&) override
    {
        if (!mine(touches) || state() == GestureState::Failed) return;
        auto p = mTouch->locationInView(nullptr);
        if (state() == GestureState::Possible) {
            // The distance is straight-line: 6 across and 8 down make 10, which is enough to count
            // as a drag.
            if (std::hypot(p.x - mStart.x, p.y - mStart.y) < kDragThreshold) return;
            // Asked once per drag. On false the gesture is still recognised, so the content loses
            // the touch, but no pan method of the owner is called.
            mScrolls = mOwner.dragShouldScroll(mStart, {p.x - mStart.x, p.y - mStart.y});
            setState(GestureState::Recognized);
            if (mScrolls) mOwner.panBegan();
        }
        // Last minus current, so the content follows the finger: moving up 5 points raises the
        // offset by 5. On the first recognised move mLast is still the start, so the distance
        // covered below the threshold is not lost.
        if (mScrolls) mOwner.panMoved({mLast.x - p.x, mLast.y - p.y});
        mPrev = mLast;
        mPrevT = mLastT;
        mLast = p;
        mLastT = mTouch->timestamp();
    }
    void touchesEnded(const TouchSet& touches, const Event&) override
    {
        if (!mine(touches)) return;
        bool dragging = state() == GestureState::Recognized && mScrolls;
        // The finger's speed over its last move, if it was still moving when let go.
        gfx::Point v;
        // Two samples give the speed: 10 points in 0.02 s is 500 points per second. A finger that
        // rested 0.1 s or longer before lifting gives zero, as do two samples with the same time.
        double dt = mLastT - mPrevT;
        if (dt > 0 && mTouch->timestamp() - mLastT < kStillSeconds)
            v = {static_cast<float>((mLast.x - mPrev.x) / dt), static_cast<float>((mLast.y - mPrev.y) / dt)};
        mTouch.reset();
        if (dragging) mOwner.panEnded(v);
        else if (state() == GestureState::Possible) setState(GestureState::Failed);
    }
    void touchesCancelled(const TouchSet& touches, const Event& event) override
    {
        if (mine(touches)) mLastT = mPrevT;  // no flick from a cancelled touch
        touchesEnded(touches, event);
    }
    void reset() override
    {
        GestureRecognizer::reset();
        mTouch.reset();
    }

private:
    bool mine(const TouchSet& touches) const
    {
        return mTouch && std::find(touches.begin(), touches.end(), mTouch) != touches.end();
    }
    ScrollView& mOwner;
    static constexpr double kStillSeconds = 0.1;
    TouchRef mTouch;
    gfx::Point mStart, mLast, mPrev;
    double mLastT = 0, mPrevT = 0;
    bool mScrolls = true;
};

ScrollView::ScrollView(gfx::Rect frame) : View(frame)
{
    setClipsToBounds(true);
    mPan = std::make_shared<Pan>(*this);
    addGestureRecognizer(mPan);
}

ScrollView::~ScrollView()
{
    // The timer's callback captures this, so it must not fire after the view is gone.
    if (mDecelTimer) mDecelTimer->invalidate();
}

void ScrollView::setContentSize(gfx::Size size)
{
    // A NaN or infinite size is ignored and the old one kept, since it would spoil the range
    // computed from it.
    if (!(std::isfinite(size.width) && std::isfinite(size.height))) return;
    mContentSize = {std::max(0.0f, size.width), std::max(0.0f, size.height)};
    // Shrinking content can leave the offset past the new end, so it is pulled back into range.
    applyOffset(clamped(contentOffset()));
}

void ScrollView::setContentInset(EdgeInsets inset)
{
    mInset = inset;
    applyOffset(clamped(contentOffset()));
}

gfx::Point ScrollView::minContentOffset() const { return {-mInset.left, -mInset.top}; }

gfx::Point ScrollView::maxContentOffset() const
{
    // Content 500 high with a bottom inset of 20 in a 480 high view gives a maximum of 40. Content
    // that fits falls back to the minimum, so it cannot scroll and the maximum is never below the
    // minimum, as std::clamp requires.
    auto lo = minContentOffset();
    return {std::max(lo.x, mContentSize.width + mInset.right - bounds().width()),
            std::max(lo.y, mContentSize.height + mInset.bottom - bounds().height())};
}

gfx::Point ScrollView::clamped(gfx::Point p) const
{
    auto lo = minContentOffset(), hi = maxContentOffset();
    // A coordinate that is not finite keeps its current value, while the other axis still moves.
    if (!std::isfinite(p.x)) p.x = contentOffset().x;
    if (!std::isfinite(p.y)) p.y = contentOffset().y;
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::applyOffset(gfx::Point p)
{
    if (p == contentOffset()) return;
    setBoundsOrigin(p);
    didScroll();
}

void ScrollView::didScroll()
{
    // The overlay and bars are subviews in content coordinates, so they must be moved with every
    // offset change to look still.
    setNeedsLayout();
    placePinnedOverlay();
    placeIndicators();
    if (mDelegate) mDelegate->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(gfx::Point offset, bool animated)
{
    auto to = clamped(offset);
    stopDeceleration();
    // Puts the tween back to 0 without a callback, so an earlier animation stops and the next one
    // starts from the beginning.
    mTween.set(0, false, {});
    if (!animated || to == contentOffset()) {
        applyOffset(to);
        return;
    }
    mTweenFrom = contentOffset();
    mTweenTo = to;
    // The tween carries a fraction, not an offset: from 0 to 200, a fraction of 0.25 gives 50.
    // Each step is clamped again because the content size or insets may change on the way.
    mTween.set(1, true, [this] {
        float k = mTween.shown();
        applyOffset(clamped({mTweenFrom.x + (mTweenTo.x - mTweenFrom.x) * k,
                             mTweenFrom.y + (mTweenTo.y - mTweenFrom.y) * k}));
        if (k >= 1) notifyDidEndScrollingAnimation();
    });
}

void ScrollView::scrollRectToVisible(gfx::Rect rect, bool animated)
{
    auto o = contentOffset();
    auto b = bounds().size;
    // With offset 100 and length 300, an item at 350 of size 100 ends at 450, past the visible
    // 400, so the offset becomes 150. An item already in view leaves it alone; one as large as the
    // view or larger is aligned to its start.
    auto axis = [](float off, float len, float lo, float size) {
        if (size >= len || lo < off) return lo;
        if (lo + size > off + len) return lo + size - len;
        return off;
    };
    rect = rect.standardized();
    setContentOffset({axis(o.x, b.width, rect.x(), rect.width()), axis(o.y, b.height, rect.y(), rect.height())},
                     animated);
}

bool ScrollView::touchesShouldCancelInContentView(const View& view) const
{
    return dynamic_cast<const Control*>(&view) == nullptr;
}

void ScrollView::notifyWillBeginDragging()
{
    if (mDelegate) mDelegate->scrollViewWillBeginDragging(*this);
}
void ScrollView::notifyWillEndDragging(gfx::Point velocity, gfx::Point& target)
{
    if (mDelegate) mDelegate->scrollViewWillEndDragging(*this, velocity, target);
}
void ScrollView::notifyDidEndDragging(bool willDecelerate)
{
    if (mDelegate) mDelegate->scrollViewDidEndDragging(*this, willDecelerate);
}
void ScrollView::notifyDidEndDecelerating()
{
    if (mDelegate) mDelegate->scrollViewDidEndDecelerating(*this);
}
void ScrollView::notifyDidEndScrollingAnimation()
{
    if (mDelegate) mDelegate->scrollViewDidEndScrollingAnimation(*this);
}

void ScrollView::scrollByWheel(gfx::Point notches)
{
    auto o = contentOffset();
    // The vertical sign is flipped: a notch of -1, towards the person, raises the offset by 40.
    // The move is immediate and clamped.
    setContentOffset({o.x + notches.x * kWheelStep, o.y - notches.y * kWheelStep});
}

bool ScrollWheelAt(Window& window, gfx::Point p, gfx::Point notches)
{
    auto hit = window.hitTest(p, nullptr);
    // Disabled scroll views are passed over in favour of an outer one. The first enabled one takes
    // the wheel even if it is already at its edge.
    for (View* v = hit.get(); v; v = v->superview())
        if (auto* sv = dynamic_cast<ScrollView*>(v); sv && sv->isScrollEnabled()) {
            // Scrolling calls delegate code that may remove the view, so a reference is held until
            // the call returns.
            auto keep = sv->shared_from_this();
            sv->scrollByWheel(notches);
            return true;
        }
    return false;
}

void ScrollView::panBegan()
{
    // A finger put to moving content takes over at once; neither the animation nor the slowdown
    // reports an end in that case.
    mTween.set(0, false, {});
    stopDeceleration();
    mDragging = true;
    showIndicators(true);
    notifyWillBeginDragging();
}

void ScrollView::panMoved(gfx::Point delta)
{
    auto o = contentOffset();
    applyOffset(clamped({o.x + delta.x, o.y + delta.y}));
}

void ScrollView::panEnded(gfx::Point fingerVelocity)
{
    mDragging = false;
    auto o = contentOffset();
    // The offset moves against the finger: a finger going up at 1000 points per second gives +1000
    // here, and so a target 350 points further on.
    gfx::Point v{-fingerVelocity.x, -fingerVelocity.y};
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) v = {};
    auto target = clamped({o.x + v.x * float(kFlickSeconds), o.y + v.y * float(kFlickSeconds)});
    notifyWillEndDragging(v, target);
    // The delegate may have changed the target to anything, so it is brought into range again.
    target = clamped(target);
    // Less than half a point to go counts as already at rest, for instance after a flick against
    // the edge.
    bool decelerate = std::hypot(target.x - o.x, target.y - o.y) >= 0.5f;
    notifyDidEndDragging(decelerate);
    if (!decelerate) {
        showIndicators(false);
        return;
    }
    mDecelerating = true;
    if (AnimationsInstant()) {
        applyOffset(target);
        mDecelerating = false;
        notifyDidEndDecelerating();
        return;
    }
    mDecelFrom = o;
    mDecelTo = target;
    mDecelStart = fnd::Clock::nowSeconds();
    // The timer belongs to this view: it is invalidated before the view goes.
    mDecelTimer = fnd::RunLoop::main().scheduleTimer(1.0 / 60, true, [this](fnd::Timer&) {
        double t = std::clamp((fnd::Clock::nowSeconds() - mDecelStart) / kDecelerationSeconds, 0.0, 1.0);
        // Cubic ease-out: halfway through the time the content has covered 0.875 of the distance,
        // so it starts fast and settles gently.
        float k = static_cast<float>(1 - std::pow(1 - t, 3));
        applyOffset(clamped({mDecelFrom.x + (mDecelTo.x - mDecelFrom.x) * k,
                             mDecelFrom.y + (mDecelTo.y - mDecelFrom.y) * k}));
        if (t >= 1) {
            // The delegate may drop the view, hence the extra reference. The slowdown is stopped
            // before notifying, so the delegate finds isDecelerating() false and can start a new
            // scroll.
            auto keep = shared_from_this();
            stopDeceleration();
            notifyDidEndDecelerating();
        }
    });
}

// Tells the delegate nothing; a caller that needs the end reported does it itself. During a drag
// the bars are left up.
void ScrollView::stopDeceleration()
{
    if (mDecelTimer) mDecelTimer->invalidate();
    mDecelTimer.reset();
    mDecelerating = false;
    if (!mDragging) showIndicators(false);
}

// The bars live only while shown, so that screens walking the subviews
// meet them only then.
void ScrollView::showIndicators(bool on)
{
    auto bar = [&](std::shared_ptr<View>& v, bool wanted) {
        if (wanted && !v) {
            v = View::make<View>(gfx::Rect{});
            v->setBackgroundColor(gfx::Color::black().withAlpha(0.35f));
            v->setOpaque(false);
            v->setUserInteractionEnabled(false);
            addSubview(v);
        } else if (!wanted && v) {
            v->removeFromSuperview();
            v.reset();
        }
    };
    auto b = bounds().size;
    // A bar is made only for an axis whose content is longer than the view.
    bar(mIndicatorV, on && mShowsVertical && mContentSize.height > b.height);
    bar(mIndicatorH, on && mShowsHorizontal && mContentSize.width > b.width);
    placeIndicators();
}

void ScrollView::placeIndicators()
{
    constexpr float kThick = 3, kInset = 2, kShortest = 20;
    auto b = bounds();
    auto lo = minContentOffset(), hi = maxContentOffset();
    // Track length, content length, offset into the scrollable range and that range.
    auto along = [&](float len, float content, float offset, float travel) {
        // The bar's share of the track equals the visible share of the content: a track of 200 for
        // content of 800 gives 50, and halfway through the range it sits at 75. It is at least 20
        // long unless the track itself is shorter.
        float size = std::min(len, std::max(kShortest, len * len / std::max(content, 1.0f)));
        float pos = std::clamp(offset / std::max(1.0f, travel), 0.0f, 1.0f) * (len - size);
        return std::pair{pos, size};
    };
    if (mIndicatorV) {
        // The offset is measured from the minimum, so with a top inset, where the range starts
        // below zero, the bar still begins at the top.
        auto [y, h] = along(b.height() - 2 * kInset, mContentSize.height, b.y() - lo.y, hi.y - lo.y);
        mIndicatorV->setFrame({b.maxX() - kThick - kInset, b.y() + kInset + y, kThick, h});
        bringSubviewToFront(mIndicatorV.get());
    }
    if (mIndicatorH) {
        auto [x, w] = along(b.width() - 2 * kInset, mContentSize.width, b.x() - lo.x, hi.x - lo.x);
        mIndicatorH->setFrame({b.x() + kInset + x, b.maxY() - kThick - kInset, w, kThick});
        bringSubviewToFront(mIndicatorH.get());
    }
}

void ScrollView::setPinnedOverlay(std::shared_ptr<View> overlay, std::function<gfx::Rect(gfx::Rect)> frameFor)
{
    // Passing the same overlay again keeps it in the view and just replaces its placing function.
    if (mOverlay && mOverlay != overlay) mOverlay->removeFromSuperview();
    mOverlay = std::move(overlay);
    mOverlayFrame = std::move(frameFor);
    if (!mOverlay) return;
    if (mOverlay->superview() != this) addSubview(mOverlay);
    placePinnedOverlay();
}

void ScrollView::placePinnedOverlay()
{
    if (!mOverlay) return;
    // bounds() includes the scroll offset, so the frame tracks the visible area; without a placing
    // function the overlay covers all of it.
    mOverlay->setFrame(mOverlayFrame ? mOverlayFrame(bounds()) : bounds());
    bringSubviewToFront(mOverlay.get());
}

void ScrollView::layoutSubviews()
{
    View::layoutSubviews();
    // Runs after the base layout, since the view's size may have changed without any scroll.
    placePinnedOverlay();
}

} // namespace ui
