/*
 * Turns a finger's height into a MIDI value and back, upside down because y grows downwards while
 * the value grows upwards. A touch first records how far the knob lies from the finger, and each
 * move adds that offset to the finger's position before handing it to updateModel(). Touches are
 * measured within knobInset(), the drawn knob within knobEndRoom().
 */
#include "player/mixer/MyVerticalMIDISliderView.h"

#include "platform/ui/Device.h"
#include "player/mixer/MIDIFaderMath.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kKnobMargin = 4;
// How much of the grab offset is kept per move while the finger is past an end.
constexpr float kOffsetDecay = 0.99f;
}

MyVerticalMIDISliderView::MyVerticalMIDISliderView(gfx::Rect frame)
    : MyMIDISliderSuperView(frame), btnHeight(ui::Device::current().isPad() ? 11.0f : 7.0f)
{
}

int16_t MyVerticalMIDISliderView::pointToValue(float y, float length) { return MIDIValueForFraction(1 - y / length); }

float MyVerticalMIDISliderView::valueToPoint(int16_t value, float length)
{
    return HoldToLength(length * (1 - FractionForMIDIValue(value)), length);
}

void MyVerticalMIDISliderView::touchesBegan(const ui::TouchSet& touches, const ui::Event*)
{
    if (touches.empty()) return;
    gfx::Point p = touches.front()->locationInView(this);
    showNumberDisplay();
    // Negative when the finger lands below the knob's position: knob at 40 and finger at 46 give
    // -6, so the value doesn't jump on the first move.
    mTouchDownDiff = valueToPoint(modelValue(), usableLength()) - (p.y - knobInset());
}

void MyVerticalMIDISliderView::touchesMoved(const ui::TouchSet& touches, const ui::Event*)
{
    if (touches.empty()) return;
    gfx::Point p = touches.front()->locationInView(this);
    float y = p.y, h = bounds().height(), d = mTouchDownDiff;
    // The offset is cut so that finger plus offset stays inside the fader: with -5 and the finger
    // at 2 it becomes -2, and that smaller offset stays for later moves. Past the bottom of a 100
    // point fader it decays instead: at 103 it goes from -5 to -4.95, and at 106 the finger is
    // further out than the offset, which drops to 0. The positive case mirrors this at the top.
    if (d < 0) {
        d = std::max(d, -y);
        if (y > h) d *= kOffsetDecay;
        if (y > h - d) d = 0;
    } else if (d > 0) {
        d = std::min(d, std::max(h - y, 0.0f));
        if (y < 0) d *= kOffsetDecay;
        if (y < -d) d = 0;
    }
    mTouchDownDiff = d;
    updateModel({p.x, std::clamp(y + d, 0.0f, std::max(0.0f, h))});
    refreshNumberDisplay();
}

gfx::Rect MyVerticalMIDISliderView::protectedGetNumberViewRectangle() const
{
    auto enclosing = enclosingView();
    View* parent = superview();
    if (!enclosing || !parent) return {};
    int siblingTag = tag() + kNumberViewSiblingTagOffset;
    for (auto& sibling : parent->subviews()) {
        if (sibling.get() == this || sibling->tag() != siblingTag) continue;
        gfx::Rect r = sibling->convertRectToView(sibling->bounds(), enclosing.get());
        // The right edge is checked last, so it wins when the rectangle is wider than the
        // enclosing view.
        if (r.x() < 0) r.origin.x = 0;
        float excess = r.maxX() - enclosing->bounds().width();
        if (excess > 0) r.origin.x -= excess;
        return r;
    }
    return {};
}

// Half the knob is cut to whole points: 5 for a thickness of 11, 3 for 7.
float MyVerticalMIDISliderView::knobEndRoom() const { return frameLineWidth + std::trunc(btnHeight / 2); }

void MyVerticalMIDISliderView::knobLine(gfx::Point& from, gfx::Point& to) const
{
    const gfx::Rect b = bounds();
    const float y = std::round(knobEndRoom() + knobTravel() * (1 - FractionForMIDIValue(modelValue())));
    from = {kKnobMargin, y};
    to = {b.width() - kKnobMargin, y};
}

void MyVerticalMIDISliderView::drawRect(gfx::Context& cx, gfx::Rect)
{
    const gfx::Rect b = bounds();
    gfx::Point from, to;
    knobLine(from, to);
    drawFader(cx, {b.width() / 2, 0}, {b.width() / 2, b.height()}, from, to, btnHeight);
}
