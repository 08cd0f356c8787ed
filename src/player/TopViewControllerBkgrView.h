#pragma once
// The black background of the main screen's top area, behind the top bar.
// The bar reaches 20 points below the area (the status bar's strip lies in
// it): touches there still reach the bar.

#include "platform/ui/View.h"

class TopViewControllerBkgrView : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "TopViewControllerBkgrView"; }
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;
    bool pointInside(gfx::Point p, const ui::Event* event) const override;
};
