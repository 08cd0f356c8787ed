#pragma once
// What a program cell needs from the screen it sits on: the main screen's
// view, in which the picker popover is presented on devices without a system
// popover. Without a screen the cell presents in its window's root view.

namespace ui {
class View;
}

class ProgramCellScreen {
public:
    virtual ~ProgramCellScreen() = default;
    virtual ui::View* mainScreenView() = 0;
};
