#pragma once
// A small framed number box of the transport row. It redraws only when its
// text changes, and a touch (while a song is loaded) opens a one-wheel picker
// in a popover: the system popover on a pad, this platform's own popover in
// the main screen's view elsewhere.

#include "platform/foundation/ObserverList.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/View.h"
#include "player/widgets/MyLabelPickerHost.h"
#include "player/widgets/MySingleRowPickerViewController.h"
#include "widgets/QLPopoverController.h"

#include <cstdint>
#include <memory>
#include <string>

inline constexpr const char* kMyDismissPopoverIfNeeded = "MyDismissPopoverIfNeeded";

// The grey frame of every box: left, top, right, then bottom edge.
void StrokeFrameRect(gfx::Context& cx, gfx::Rect rect);

class MyLabelPickerSuperView : public ui::View,
                               public QLPopoverControllerDelegate,
                               public ui::PopoverControllerDelegate,
                               public ui::PickerViewDataSource,
                               public ui::PickerViewDelegate {
public:
    explicit MyLabelPickerSuperView(gfx::Rect frame);
    ~MyLabelPickerSuperView() override;
    std::string className() const override { return "MyLabelPickerSuperView"; }

    // Not owned: the player screen outlives its boxes.
    void setHost(MyLabelPickerHost* host) { mHost = host; }
    MyLabelPickerHost* host() const { return mHost; }
    const std::shared_ptr<ui::Label>& label() const { return mLabel; }

    // A closed box is hidden by its owner's layout: it neither redraws nor opens a picker.
    void closeView(bool closed) { bClosed = closed; }
    bool isClosed() const { return bClosed; }
    // Whether the text to show differs from the one drawn last.
    virtual bool redrawNeeded();
    // Closes a shown picker; false when none was shown (or the box is closed).
    bool dismissPickerViewIfVisible();
    bool isPickerShown() const;

    // Each box with a picker opens it here.
    virtual void displayPickerPopover();

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

    bool popoverControllerShouldDismissPopover(QLPopoverController& popover) override;
    void popoverControllerDidDismissPopover(QLPopoverController& popover) override;
    bool popoverControllerShouldDismissPopover(ui::PopoverController& popover) override;
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;

    int numberOfComponentsInPickerView(ui::PickerView& pv) override;

protected:
    // Builds the picker and presents it from the box; the popover owns the controller.
    std::shared_ptr<MySingleRowPickerViewController> setupAndPresentPickerPopover();
    // The text the box would show now.
    virtual std::string currentDisplayText() = 0;

    std::string prevDisplayString = "????";

private:
    void dismissPicker(bool animated);

    bool bClosed = false;
    std::shared_ptr<ui::Label> mLabel;
    std::shared_ptr<QLPopoverController> mQLPopover;
    std::shared_ptr<ui::PopoverController> mSystemPopover;
    MyLabelPickerHost* mHost = nullptr;
    fnd::ObserverToken mDismissObserver;
};
