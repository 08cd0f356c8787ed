#pragma once
// The view a popover puts into its presenting view: it places a box of the
// content size beside an anchor rectangle on the side (left, right, above or
// below) that shows most of it inside the allowed area, draws the background
// and the arrow, holds the content view, and, when it covers the whole
// presenting view, catches touches outside the box (for dismissal) while
// letting touches through to the passthrough views. Escape runs its escape
// action (the controller's dismissal).
//
// Every rectangle is in the presenting view's coordinates, which are also
// those of this view's own frame.

#include "platform/ui/KeyRouting.h"
#include "platform/ui/PopoverPresentation.h"
#include "platform/ui/View.h"
#include "widgets/QLPopoverViewProperties.h"

#include <functional>
#include <memory>
#include <vector>

// Arrow directions are the system popover's (ui::PopoverArrowUp ... Any): where
// the arrow points, the box lying the other way (up: the box below the anchor).

class QLPopoverView : public ui::View, public ui::KeyTarget {
public:
    explicit QLPopoverView(gfx::Rect frame = {});
    std::string className() const override { return "QLPopoverView"; }

    gfx::Rect anchor() const { return mAnchor; }
    void setAnchor(gfx::Rect r) { setLaidOut(mAnchor, r); }
    gfx::Rect clipFrame() const { return mClipFrame; }
    void setClipFrame(gfx::Rect r) { setLaidOut(mClipFrame, r); }
    gfx::Size contentSize() const { return mContentSize; }
    void setContentSize(gfx::Size s) { setLaidOut(mContentSize, s); }
    gfx::Rect displayFrame() const { return mDisplayFrame; }
    void setDisplayFrame(gfx::Rect r) { setLaidOut(mDisplayFrame, r); }
    gfx::Rect overlayFrame() const { return mOverlayFrame; }
    void setOverlayFrame(gfx::Rect r) { setLaidOut(mOverlayFrame, r); }
    unsigned permittedArrowDirections() const { return mPermittedArrowDirections; }
    void setPermittedArrowDirections(unsigned d) { setLaidOut(mPermittedArrowDirections, d); }
    // The default look is made on first use when none was given.
    const std::shared_ptr<QLPopoverViewProperties>& properties();
    void setProperties(std::shared_ptr<QLPopoverViewProperties> p);
    const std::shared_ptr<ui::View>& contentView() const { return mContentView; }
    void setContentView(std::shared_ptr<ui::View> v);
    const std::vector<std::weak_ptr<ui::View>>& passthroughViews() const { return mPassthroughViews; }
    void setPassthroughViews(std::vector<std::weak_ptr<ui::View>> v) { mPassthroughViews = std::move(v); }
    bool mbDisplayArrow() const { return mDisplayArrow; }
    void setMbDisplayArrow(bool on) { setLaidOut(mDisplayArrow, on); }
    // The background view that holds the content.
    const std::shared_ptr<ui::View>& popoverView() const { return mPopoverView; }

    // The box with its arrow, in the presenting view's coordinates (zero before the first layout).
    gfx::Rect popoverFrame() const;
    // The view or one of its ancestors is a passthrough view.
    bool isPassthroughView(const ui::View* view) const;

    void setEscapeAction(std::function<void()> action) { mEscape = std::move(action); }
    bool handleKey(const ui::KeyEvent& key) override;

    std::shared_ptr<ui::View> hitTest(gfx::Point p, const ui::Event* event) override;
    void layoutSubviews() override;

private:
    // Every placement input lays the popover out again.
    template <typename T> void setLaidOut(T& field, const T& value)
    {
        field = value;
        setNeedsLayout();
    }
    unsigned mPermittedArrowDirections = ui::PopoverArrowAny;
    bool mDisplayArrow = true;
    std::shared_ptr<ui::View> mContentView;
    std::vector<std::weak_ptr<ui::View>> mPassthroughViews;
    std::shared_ptr<QLPopoverViewProperties> mProperties;
    std::shared_ptr<ui::View> mPopoverView;
    gfx::Rect mAnchor, mClipFrame, mDisplayFrame, mOverlayFrame;
    gfx::Size mContentSize;
    bool mbTestHits = false;
    std::function<void()> mEscape;
};

// The placement alone, for the view and its tests: where the box and its
// arrow go for an arrow of `arrowSize` in direction `direction` (one bit).
struct QLPopoverPlacement {
    gfx::Rect frame;  // the box, margins included
    gfx::Rect arrowFrame;
    unsigned direction = 0;
};
struct QLPopoverGeometry {
    gfx::Rect anchor, displayFrame, clipFrame;
    gfx::Size contentSize;
    QLEdgeInsets margins, contentInsets;
    unsigned permitted = ui::PopoverArrowAny;
    gfx::Size upArrow, downArrow, leftArrow, rightArrow;
};
QLPopoverPlacement PlacePopover(const QLPopoverGeometry& g);
