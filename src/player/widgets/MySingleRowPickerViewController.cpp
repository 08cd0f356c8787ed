/*
 * Builds the wheel and a container view of the same size, so that whoever presents it can read the
 * popover's content size from the view's bounds.
 */
#include "player/widgets/MySingleRowPickerViewController.h"

namespace {
constexpr float kPickerWidth = 200;
}

MySingleRowPickerViewController::MySingleRowPickerViewController(ui::PickerViewDelegate* delegate,
                                                                 ui::PickerViewDataSource* dataSource)
    : mPicker(std::make_shared<ui::PickerView>(gfx::Rect{0, 0, 320, 216}))
{
    mPicker->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleBottomMargin);
    mPicker->setShowsSelectionIndicator(true);
    mPicker->setDelegate(delegate);
    mPicker->setDataSource(dataSource);
    gfx::Size fit = mPicker->sizeThatFits({kPickerWidth, 0});
    gfx::Rect frame = mPicker->frame();
    // The width is fixed at 200; if the wheel reports no fitting height, the 216 it was created
    // with stays.
    frame.size = {kPickerWidth, fit.height > 0 ? fit.height : frame.size.height};
    mPicker->setFrame(frame);
    setView(std::make_shared<ui::View>(frame));
    view()->addSubview(mPicker);
}

void MySingleRowPickerViewController::setRow(int row)
{
    mPicker->selectRow(row, 0, false);
}
