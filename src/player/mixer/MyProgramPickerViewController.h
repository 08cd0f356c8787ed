#pragma once
// The content of the program picker popover: one wheel of drum kits and
// programs on a drum channel, else a family wheel and an instrument wheel.
// The wheels' rows and choices come from the cell that opened it.

#include "platform/ui/PickerView.h"
#include "widgets/QLPopoverContentViewController.h"

#include <memory>

class MyProgramPickerViewController : public QLPopoverContentViewController {
public:
    // A drum channel's wheel has the ten kits, then all 128 programs.
    static constexpr int kDrumRows = 10 + 128;
    static constexpr float kDrumWidth = 160;
    static constexpr float kHeight = 216;
    static constexpr float kMaxNeededWidth = 400;
    static constexpr float kExtraWidth = 60;

    MyProgramPickerViewController(ui::PickerViewDataSource& source, ui::PickerViewDelegate& delegate, bool drumChannel);
    ~MyProgramPickerViewController() override;
    std::string className() const override { return "MyProgramPickerViewController"; }

    const std::shared_ptr<ui::PickerView>& programPicker() const { return mPicker; }
    bool isDrumChannel() const { return mDrum; }
    // A wheel row on a drum channel, a program (family and instrument) otherwise.
    void selectRow(int row);
    // The cell goes away before the picker may: it stops asking it.
    void detach();

    std::optional<gfx::Size> contentSizeForViewInPopover() const override { return mPicker->frame().size; }

protected:
    void loadView() override;

private:
    std::shared_ptr<ui::PickerView> mPicker;
    bool mDrum;
};

// The row of the drum wheel that shows a program.
int DrumPickerRowOfProgram(int program);
// The program chosen with a row of the drum wheel.
int DrumPickerProgramOfRow(int row);
