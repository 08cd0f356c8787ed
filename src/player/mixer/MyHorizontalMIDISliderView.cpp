/*
 * Turns horizontal drags into MIDI values and draws the knob where the value puts it. A touch
 * first records the distance between knob and finger; later moves add it back before the point
 * becomes a value.
 */
#include "player/mixer/MyHorizontalMIDISliderView.h"

#include "platform/ui/Device.h"
#include "player/mixer/MIDIFaderMath.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr int16_t kCentreValue = 64;
constexpr float kKnobMargin = 4;
}

MyHorizontalMIDISliderView::MyHorizontalMIDISliderView(gfx::Rect frame)
    : MyMIDISliderSuperView(frame), btnWidth(ui::Device::current().isPad() ? 7.0f : 5.0f)
{
}

// The value is cut, not rounded: 50 of 100 points is 63.5 and gives 63.
int16_t MyHorizontalMIDISliderView::pointToValue(float x, float length) { return MIDIValueForFraction(x / length); }

float MyHorizontalMIDISliderView::valueToPoint(int16_t value, float length)
{
    return HoldToLength(length * FractionForMIDIValue(value), length);
}

void MyHorizontalMIDISliderView::touchesBegan(const ui::TouchSet& touches, const ui::Event*)
{
    if (touches.empty()) return;
    const ui::Touch& touch = *touches.front();
    gfx::Point p = touch.locationInView(this);
    if (!bounds().contains(p)) {
        std::printf("touchesBegan OOHPS, WTF??\n");
        return;
    }
    // Centring comes before the offset is worked out below, so a drag that follows a double tap
    // starts from the centred knob.
    if (touch.tapCount() != 1) {
        setModelValue(kCentreValue);
        setNeedsDisplay();
    }
    showNumberDisplay();
    // Knob position minus finger position, both along the usable length. With the knob at 100 and
    // the finger at 90 the offset is 10, so moving the finger to 100 puts the knob at 110 instead
    // of making it jump to the finger.
    mTouchDownDiff = valueToPoint(modelValue(), usableLength()) - (p.x - knobInset());
}

void MyHorizontalMIDISliderView::touchesMoved(const ui::TouchSet& touches, const ui::Event*)
{
    if (touches.empty()) return;
    gfx::Point p = touches.front()->locationInView(this);
    updateModel({p.x + mTouchDownDiff, p.y});
    refreshNumberDisplay();
}

gfx::Rect MyHorizontalMIDISliderView::protectedGetNumberViewRectangle() const
{
    auto enclosing = enclosingView();
    if (!enclosing) return {};
    gfx::Rect r = convertRectToView(bounds(), enclosing.get());
    if (bNumberViewAbove) {
        r.origin.y -= r.height();
        // Past the left edge the display gets narrower and its right edge stays; past the right
        // edge it moves left at full width.
        if (r.x() < 0) {
            r.size.width += r.x();
            r.origin.x = 0;
        }
        float excess = r.maxX() - enclosing->bounds().width();
        if (excess > 0) r.origin.x -= excess;
    } else {
        r.origin.x -= r.width();
        // No room on the left, so it goes to the right side: a fader at 30 that is 80 wide gives
        // -50, then 110, its own right edge.
        if (r.x() < 0) r.origin.x += 2 * r.width();
    }
    return r;
}

void MyHorizontalMIDISliderView::knobLine(gfx::Point& from, gfx::Point& to) const
{
    const gfx::Rect b = bounds();
    // Half the knob plus the frame line, kept free at both ends so the knob stays inside the frame
    // at values 0 and 127.
    const float k = frameLineWidth + std::trunc(btnWidth / 2);
    const float x = std::round(k + FractionForMIDIValue(modelValue()) * (b.width() - 2 * k));
    from = {x, kKnobMargin};
    to = {x, b.height() - kKnobMargin};
}

void MyHorizontalMIDISliderView::drawRect(gfx::Context& cx, gfx::Rect)
{
    const gfx::Rect b = bounds();
    gfx::Point from, to;
    knobLine(from, to);
    drawFader(cx, {0, b.height() / 2}, {b.width(), b.height() / 2}, from, to, btnWidth);
}
