#pragma once
// The iPad's popover: a controller's view in a box beside a rectangle of a
// view or beside a bar button item, with the permitted arrow directions and
// a content size. A tap outside it (unless on one of the passthrough views)
// or Escape asks the delegate whether to dismiss, then dismisses and tells
// it; code dismisses without asking or telling.

#include "platform/ui/PopoverPresentation.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class PopoverController;
class BarButtonItem;

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(PopoverController&) { return true; }
    virtual void popoverControllerDidDismissPopover(PopoverController&) {}
};

class PopoverController : public std::enable_shared_from_this<PopoverController> {
public:
    explicit PopoverController(std::shared_ptr<ViewController> content);
    ~PopoverController();

    const std::shared_ptr<ViewController>& contentViewController() const { return mContent; }
    void setContentViewController(std::shared_ptr<ViewController> vc, bool animated = false);
    gfx::Size popoverContentSize() const { return mSize; }
    void setPopoverContentSize(gfx::Size s, bool animated = false);
    void setDelegate(std::weak_ptr<PopoverControllerDelegate> d) { mDelegate = std::move(d); }
    void setPassthroughViews(std::vector<std::weak_ptr<View>> views) { mPassthrough = std::move(views); }

    void presentPopoverFromRect(gfx::Rect rect, View& view, unsigned arrowDirections, bool animated);
    void presentPopoverFromBarButtonItem(BarButtonItem& item, unsigned arrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return mVisible; }
    // Where the box is, in window coordinates (empty while not shown).
    gfx::Rect popoverFrame() const;

private:
    class Backdrop;
    void present(Window& w, gfx::Rect sourceInWindow, unsigned arrows);
    void tappedOutside(gfx::Point windowPoint);
    void close(bool tellDelegate);

    std::shared_ptr<ViewController> mContent;
    gfx::Size mSize{320, 480};
    std::weak_ptr<PopoverControllerDelegate> mDelegate;
    std::vector<std::weak_ptr<View>> mPassthrough;
    std::shared_ptr<View> mBackdrop;
    std::shared_ptr<View> mBox;
    bool mVisible = false;
};

} // namespace ui
