#pragma once
// Presents a content controller in a popover anchored at a rectangle of a
// view, on any device: sized from the content, faded in and out, dismissed
// by a tap outside or Escape unless modal, telling its delegate.

#include "platform/ui/GestureRecognizer.h"
#include "widgets/QLPopoverContentViewController.h"
#include "widgets/QLPopoverView.h"

#include <memory>
#include <vector>

// Which properties were set by the owner rather than worked out.
enum QLPopoverUserSetProperty : unsigned {
    kQLUserSetClipFrame = 1,
    kQLUserSetDisplayFrame = 2,
    kQLUserSetModal = 4,
    kQLUserSetOverlayFrame = 8,
    kQLUserSetContentSize = 16,
};

inline constexpr double kQLPopoverFadeSeconds = 0.25;

class QLPopoverController : public std::enable_shared_from_this<QLPopoverController> {
public:
    static std::shared_ptr<QLPopoverController> make(std::shared_ptr<QLPopoverContentViewController> content);
    ~QLPopoverController();
    QLPopoverController(const QLPopoverController&) = delete;
    QLPopoverController& operator=(const QLPopoverController&) = delete;

    void presentPopoverFromRect(gfx::Rect rect, ui::View& view, unsigned permittedArrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);
    // The box in the presenting view's coordinates while shown, else zero.
    gfx::Rect popoverFrame() const;

    const std::shared_ptr<QLPopoverContentViewController>& contentViewController() const { return mContent; }
    void setContentViewController(std::shared_ptr<QLPopoverContentViewController> content, bool animated = false);
    gfx::Size popoverContentSize() const { return mPopoverContentSize; }
    // The zero size brings back the size worked out from the content.
    void setPopoverContentSize(gfx::Size size, bool animated = false);
    bool modal() const;
    void setModal(bool modal);
    bool mbDisplayArrow() const { return mDisplayArrow; }
    void setMbDisplayArrow(bool on) { mDisplayArrow = on; }
    QLPopoverControllerDelegate* delegate() const { return mDelegate; }
    void setDelegate(QLPopoverControllerDelegate* d) { mDelegate = d; }
    const std::vector<std::weak_ptr<ui::View>>& passthroughViews() const { return mPassthroughViews; }
    void setPassthroughViews(std::vector<std::weak_ptr<ui::View>> views) { mPassthroughViews = std::move(views); }
    const std::shared_ptr<QLPopoverViewProperties>& properties() const { return mProperties; }
    void setProperties(std::shared_ptr<QLPopoverViewProperties> p) { mProperties = std::move(p); }
    gfx::Rect clipFrame() const { return mClipFrame; }
    void setClipFrame(gfx::Rect r);
    gfx::Rect displayFrame() const { return mDisplayFrame; }
    void setDisplayFrame(gfx::Rect r);
    gfx::Rect overlayFrame() const { return mOverlayFrame; }
    void setOverlayFrame(gfx::Rect r);
    const std::shared_ptr<QLPopoverView>& view() const { return mView; }
    const std::shared_ptr<ui::TapGestureRecognizer>& tapGesture() const { return mTapGesture; }
    bool isPopoverVisible() const { return mPopoverVisible; }

    bool didUserSetProperty(unsigned mask) const { return (mUserSetTrackedProperites & mask) != 0; }
    void markPropertyAsUserSet(unsigned mask) { mUserSetTrackedProperites |= mask; }
    void unmarkPropertyAsUserSet(unsigned mask) { mUserSetTrackedProperites &= ~mask; }

private:
    explicit QLPopoverController(std::shared_ptr<QLPopoverContentViewController> content);
    void workOutDefaultContentSize();
    void workOutDefaultFrames(ui::View& presenting);
    void dismissOnTap(ui::GestureRecognizer& tap);
    void dismissAsAsked();
    void removeTapGesture();
    bool isPassthrough(const ui::View* view) const;

    std::shared_ptr<QLPopoverContentViewController> mContent;
    gfx::Size mPopoverContentSize;
    bool mModal = true;
    bool mDisplayArrow = true;
    std::shared_ptr<QLPopoverView> mView;
    std::shared_ptr<ui::TapGestureRecognizer> mTapGesture;
    std::weak_ptr<ui::View> mTapGestureView;  // the view the recogniser is on, while shown; it may go first
    std::vector<std::weak_ptr<ui::View>> mPassthroughViews;
    std::shared_ptr<QLPopoverViewProperties> mProperties;
    gfx::Rect mClipFrame, mDisplayFrame, mOverlayFrame;
    QLPopoverControllerDelegate* mDelegate = nullptr;  // not owned
    bool mPopoverVisible = false;
    unsigned mUserSetTrackedProperites = 0;
};
