#pragma once
// The main screen's middle area: a white ground under the Files, Playlists
// and player screens, which it clips.

#include "platform/ui/View.h"

class MiddleViewControllerBkgrView : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "MiddleViewControllerBkgrView"; }
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;
};
