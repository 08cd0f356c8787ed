#pragma once
// What the mixer's faders share: the fader colour, and the number display
// that shows the value while a finger is on the fader. The display lives in
// an enclosing view (the mixer's content) so that it can stand above
// neighbouring controls.

#include "player/mixer/MyMIDINumberDisplayView.h"
#include "player/mixer/MyMIDISuperView.h"

class MyMIDISliderSuperView : public MyMIDISuperView {
public:
    using MyMIDISuperView::MyMIDISuperView;
    std::string className() const override { return "MyMIDISliderSuperView"; }

    // Redraws the knob alone, and only when the colour changes (the lamps
    // colour the volume knob many times a second).
    void setFaderColor(const MIDIColor& color);
    // After the bound value changed elsewhere (the song sent a controller):
    // only where the knob was and where it is now are drawn again.
    void redrawKnob();
    const MIDIColor& faderColor() const { return mFaderColor; }
    float frameLineWidth = 2;

    // Makes the number display anew, transparent, on top of `enclosing`.
    void createNumberDisplayView(ui::View& enclosing);
    // After a layout: the display follows the fader.
    void positionNumberDisplayView();
    MyMIDINumberDisplayView* numberView() const { return mNumberView.get(); }

    // Fades the number display out.
    void hideTemporaySubView() override;

    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override;

protected:
    // Where the number display stands, in the enclosing view; none here.
    virtual gfx::Rect protectedGetNumberViewRectangle() const { return {}; }
    std::shared_ptr<ui::View> enclosingView() const { return mEnclosing.lock(); }
    // The knob's thickness along the fader; the usable length starts half of it and half the frame in.
    virtual float knobThickness() const { return 0; }
    // The knob's line for the current value, across the fader.
    virtual void knobLine(gfx::Point& from, gfx::Point& to) const
    {
        from = to = bounds().center();
    }
    // What the knob covers, with a point to spare.
    gfx::Rect knobRect() const;
    float knobInset() const { return knobThickness() / 2 + frameLineWidth / 2; }
    // The value a finger at `p` (bounds coordinates, grab offset applied) stands for.
    virtual int16_t valueForPoint(gfx::Point p) const
    {
        (void)p;
        return modelValue();
    }
    // Writes the value for `p` at once; announces and redraws only a change.
    void updateModel(gfx::Point p);
    // Knob position minus finger position at touch down, so the knob moves by the finger's travel.
    float mTouchDownDiff = 0;
    // Opaque at its place, showing the current value.
    void showNumberDisplay();
    void refreshNumberDisplay();
    // Draws the black track line and the knob line of `thickness` in the fader colour.
    void drawFader(gfx::Context& cx, gfx::Point trackFrom, gfx::Point trackTo, gfx::Point knobFrom, gfx::Point knobTo,
                   float thickness) const;

private:
    MIDIColor mFaderColor{0, 0, 0, 1};
    mutable gfx::Rect mDrawnKnob;  // where the last drawing put the knob
    std::shared_ptr<MyMIDINumberDisplayView> mNumberView;
    std::weak_ptr<ui::View> mEnclosing;
};
