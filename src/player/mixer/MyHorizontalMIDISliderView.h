#pragma once
// The horizontal fader of reverb, chorus and pan. Dragging moves the knob by
// the finger's movement from wherever it was grabbed; a double tap centres it.

#include "player/mixer/MyMIDISliderSuperView.h"

class MyHorizontalMIDISliderView : public MyMIDISliderSuperView {
public:
    explicit MyHorizontalMIDISliderView(gfx::Rect frame = {});
    std::string className() const override { return "MyHorizontalMIDISliderView"; }

    // Knob thickness.
    float btnWidth;
    // Off: the number display stands beside the fader instead (the pan fader).
    bool bNumberViewAbove = true;

    static int16_t pointToValue(float x, float length);
    static float valueToPoint(int16_t value, float length);

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

protected:
    gfx::Rect protectedGetNumberViewRectangle() const override;
    float knobThickness() const override { return btnWidth; }
    void knobLine(gfx::Point& from, gfx::Point& to) const override;
    int16_t valueForPoint(gfx::Point p) const override { return pointToValue(p.x - knobInset(), usableLength()); }

private:
    float usableLength() const { return bounds().width() - 2 * knobInset(); }
};
