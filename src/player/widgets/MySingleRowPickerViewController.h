#pragma once
// A one-wheel picker as the content of a popover; the box that opens it is
// the wheel's delegate and data source.

#include "platform/ui/PickerView.h"
#include "widgets/QLPopoverContentViewController.h"

#include <memory>

class MySingleRowPickerViewController : public QLPopoverContentViewController {
public:
    // `owner` is both delegate and data source; it outlives the popover.
    template <typename Owner> explicit MySingleRowPickerViewController(Owner* owner)
        : MySingleRowPickerViewController(static_cast<ui::PickerViewDelegate*>(owner),
                                          static_cast<ui::PickerViewDataSource*>(owner))
    {}
    MySingleRowPickerViewController(ui::PickerViewDelegate* delegate, ui::PickerViewDataSource* dataSource);
    std::string className() const override { return "MySingleRowPickerViewController"; }

    const std::shared_ptr<ui::PickerView>& picker() const { return mPicker; }
    void setRow(int row);

private:
    std::shared_ptr<ui::PickerView> mPicker;
};
