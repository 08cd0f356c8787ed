#pragma once
// The volume fader (127 at the top). A finger that leaves the fader past an
// end loses its grab offset little by little, so the knob catches up with it.

#include "player/mixer/MyMIDISliderSuperView.h"

class MyVerticalMIDISliderView : public MyMIDISliderSuperView {
public:
    explicit MyVerticalMIDISliderView(gfx::Rect frame = {});
    std::string className() const override { return "MyVerticalMIDISliderView"; }

    // Knob thickness.
    float btnHeight;
    // The number display takes the place of the sibling with this tag offset
    // (in the mixer, the chorus fader of the same channel, two rows up).
    static constexpr int kNumberViewSiblingTagOffset = -32;

    static int16_t pointToValue(float y, float length);
    static float valueToPoint(int16_t value, float length);
    // How far the drawn knob moves from 0 to 127: the length less the knob's
    // half and the frame's line at each end.
    float knobTravel() const { return bounds().height() - 2 * knobEndRoom(); }
    // The length at which it travels `travel`.
    float lengthForKnobTravel(float travel) const { return travel + 2 * knobEndRoom(); }

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

protected:
    gfx::Rect protectedGetNumberViewRectangle() const override;
    float knobThickness() const override { return btnHeight; }
    void knobLine(gfx::Point& from, gfx::Point& to) const override;
    int16_t valueForPoint(gfx::Point p) const override { return pointToValue(p.y - knobInset(), usableLength()); }

private:
    float usableLength() const { return bounds().height() - 2 * knobInset(); }
    float knobEndRoom() const;
};
