#pragma once
// What a popover asks of its content and tells its delegate. Every method is
// optional: the defaults answer "no answer" (an empty optional) or do nothing.

#include "platform/graphics/Geometry.h"
#include "platform/ui/ViewController.h"

#include <optional>

class QLPopoverController;

// A content controller of a QLPopoverController. Its appearance calls come
// from the popover as it fades in and out.
class QLPopoverContentViewController : public ui::ViewController {
public:
    std::string className() const override { return "QLPopoverContentViewController"; }
    virtual std::optional<gfx::Size> contentSizeForViewInPopover() const { return std::nullopt; }
    virtual std::optional<bool> modalInPopover() const { return std::nullopt; }
    virtual void setModalInPopover(bool modal) { (void)modal; }
    QLPopoverController* qlParentPopoverController() const { return mParentPopover; }
    virtual void setQlParentPopoverController(QLPopoverController* p) { mParentPopover = p; }

private:
    QLPopoverController* mParentPopover = nullptr;  // not owned: the popover owns us
};

class QLPopoverControllerDelegate {
public:
    virtual ~QLPopoverControllerDelegate() = default;
    // False keeps the popover after a tap outside.
    virtual bool popoverControllerShouldDismissPopover(QLPopoverController& popover)
    {
        (void)popover;
        return true;
    }
    // After a tap outside dismissed it; the delegate may let the popover go here.
    virtual void popoverControllerDidDismissPopover(QLPopoverController& popover) { (void)popover; }
};
