#pragma once
// A toolbar that paints no background: only its items show over what lies
// behind it.

#include "platform/ui/Toolbar.h"

class OnePlaylistToolbar : public ui::Toolbar {
public:
    using ui::Toolbar::Toolbar;
    std::string className() const override { return "OnePlaylistToolbar"; }
    void drawRect(gfx::Context&, gfx::Rect) override {}
};
