#pragma once
// The black background of the main screen's top area, behind the top bar.

#include "platform/ui/View.h"

class TopViewControllerBkgrView : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "TopViewControllerBkgrView"; }
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;
};
