#pragma once
// A view whose content is larger than itself: the content offset is the
// bounds origin, so subviews placed in content coordinates move as it
// scrolls. A finger that moves more than a few points drags the content
// (the touch is then taken from the view under it); controls keep their
// touches unless a subclass says otherwise. A finger let go while moving
// sends the content on and it slows to a stop. Scrolling stops at the edges
// of the content; there is no paging and no bounce.

#include "platform/ui/TweenedValue.h"
#include "platform/ui/View.h"

#include <functional>

namespace ui {

class ScrollView;

struct EdgeInsets {
    float top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// Every method is optional.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView& sv) { (void)sv; }
    virtual void scrollViewWillBeginDragging(ScrollView& sv) { (void)sv; }
    // `velocity` of the content in points per second; `target` is where it
    // will come to rest, and may be changed.
    virtual void scrollViewWillEndDragging(ScrollView& sv, gfx::Point velocity, gfx::Point& target)
    {
        (void)sv, (void)velocity, (void)target;
    }
    virtual void scrollViewDidEndDragging(ScrollView& sv, bool willDecelerate) { (void)sv, (void)willDecelerate; }
    virtual void scrollViewDidEndDecelerating(ScrollView& sv) { (void)sv; }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView& sv) { (void)sv; }
};

class ScrollView : public View {
public:
    explicit ScrollView(gfx::Rect frame = {});
    ~ScrollView() override;
    std::string className() const override { return "ScrollView"; }

    gfx::Size contentSize() const { return mContentSize; }
    void setContentSize(gfx::Size size);
    EdgeInsets contentInset() const { return mInset; }
    void setContentInset(EdgeInsets inset);
    gfx::Point contentOffset() const { return bounds().origin; }
    // Held to the scrollable range; `animated` moves there over a moment.
    void setContentOffset(gfx::Point offset, bool animated = false);
    // The nearest offset that shows `rect` (content coordinates) whole, or
    // as much of it as fits from its top-left.
    void scrollRectToVisible(gfx::Rect rect, bool animated);
    gfx::Point minContentOffset() const;
    gfx::Point maxContentOffset() const;

    bool isScrollEnabled() const { return mScrollEnabled; }
    void setScrollEnabled(bool on) { mScrollEnabled = on; }
    // Thin bars along the right and bottom edges show where the content is
    // while a finger drags it or it slows down.
    bool showsVerticalScrollIndicator() const { return mShowsVertical; }
    void setShowsVerticalScrollIndicator(bool on) { mShowsVertical = on; }
    bool showsHorizontalScrollIndicator() const { return mShowsHorizontal; }
    void setShowsHorizontalScrollIndicator(bool on) { mShowsHorizontal = on; }
    bool isDragging() const { return mDragging; }
    bool isDecelerating() const { return mDecelerating; }

    ScrollViewDelegate* delegate() const { return mDelegate; }
    // Not owned: the owner outlives the view or clears it.
    void setDelegate(ScrollViewDelegate* d) { mDelegate = d; }

    // A view kept above the content over the visible area (a search's
    // results or dimming over a list): `frameFor` places it, from the visible
    // bounds, after every scroll and layout. Null takes it away.
    void setPinnedOverlay(std::shared_ptr<View> overlay, std::function<gfx::Rect(gfx::Rect visible)> frameFor = {});
    const std::shared_ptr<View>& pinnedOverlay() const { return mOverlay; }

    void layoutSubviews() override;

    // Whether a drag that began on `view` (a descendant) may take its touch.
    virtual bool touchesShouldCancelInContentView(const View& view) const;

    // Once a finger has moved past the threshold: false takes the drag
    // (the touch is still taken from the content) without scrolling.
    // `start` is in window coordinates, `moved` the finger's movement.
    virtual bool dragShouldScroll(gfx::Point start, gfx::Point moved)
    {
        (void)start, (void)moved;
        return true;
    }

    // A mouse wheel over the view (the desktop's way to scroll): notches as
    // the wheel reports them, positive y away from the person.
    virtual void scrollByWheel(gfx::Point notches);
    static constexpr float kWheelStep = 40;
    // How far the content travels after a flick (velocity times this) and how long it takes.
    static constexpr double kFlickSeconds = 0.35;
    static constexpr double kDecelerationSeconds = 0.8;

    // Movement in points before a finger counts as a drag.
    static constexpr float kDragThreshold = 10;

protected:
    // After every change of the offset (drags, code, animation steps).
    virtual void didScroll();
    // Puts the pinned overlay in place and above everything else.
    void placePinnedOverlay();
    // Subclasses tell their own delegate of the phases; the defaults use `delegate()`.
    virtual void notifyWillBeginDragging();
    virtual void notifyWillEndDragging(gfx::Point velocity, gfx::Point& target);
    virtual void notifyDidEndDragging(bool willDecelerate);
    virtual void notifyDidEndDecelerating();
    virtual void notifyDidEndScrollingAnimation();

private:
    class Pan;
    friend class Pan;
    gfx::Point clamped(gfx::Point p) const;
    void applyOffset(gfx::Point p);
    void panBegan();
    void panMoved(gfx::Point delta);
    void panEnded(gfx::Point fingerVelocity);
    void stopDeceleration();
    void showIndicators(bool on);
    void placeIndicators();

    gfx::Size mContentSize;
    EdgeInsets mInset;
    bool mScrollEnabled = true;
    bool mShowsVertical = true;
    bool mShowsHorizontal = true;
    bool mDragging = false;
    bool mDecelerating = false;
    fnd::TimerRef mDecelTimer;
    gfx::Point mDecelFrom, mDecelTo;
    double mDecelStart = 0;
    ScrollViewDelegate* mDelegate = nullptr;
    std::shared_ptr<Pan> mPan;
    std::shared_ptr<View> mIndicatorV, mIndicatorH;
    std::shared_ptr<View> mOverlay;
    std::function<gfx::Rect(gfx::Rect)> mOverlayFrame;
    TweenedValue mTween;
    gfx::Point mTweenFrom, mTweenTo;
};

// Gives the wheel to the innermost enabled scroll view under `p` (window
// coordinates); false when there is none.
bool ScrollWheelAt(Window& window, gfx::Point p, gfx::Point notches);

} // namespace ui
