#pragma once
// The frame around the mixer or the lyrics on the player screen: a grey
// border 6 points wide, 2 points in from the edges.

#include "platform/ui/View.h"

class MyKarMixView : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "MyKarMixView"; }
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;
};
