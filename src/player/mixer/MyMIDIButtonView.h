#pragma once
// The solo and mute toggles: a touch that begins in the button flips its
// value between 0 and 1 (any value but 0 counts as on).

#include "player/mixer/MyMIDISuperView.h"

class MyMIDIButtonView : public MyMIDISuperView {
public:
    using MyMIDISuperView::MyMIDISuperView;
    std::string className() const override { return "MyMIDIButtonView"; }

    void setActiveColor(const MIDIColor& color);
    // Ignored for a colour without components (a pattern).
    void setActiveUIColor(const gfx::Color& color);
    const MIDIColor& activeColor() const { return mActiveColor; }
    float frameLineWidth = 2;

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet&, const ui::Event*) override {}
    void touchesEnded(const ui::TouchSet&, const ui::Event*) override {}
    void touchesCancelled(const ui::TouchSet&, const ui::Event*) override {}
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    void updateModel();
    MIDIColor mActiveColor{0, 0, 0, 1};
};
