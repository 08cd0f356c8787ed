/*
 * Keeps a fader's colour, its knob redrawing and the floating number display that shows the value
 * during a touch. Derived faders supply the geometry through knobLine, knobThickness,
 * valueForPoint and protectedGetNumberViewRectangle; the code here turns a point into a stored
 * value and draws. drawFader records where the knob was painted, and redrawKnob relies on that
 * record to erase it.
 */
#include "player/mixer/MyMIDISliderSuperView.h"

#include "platform/graphics/Context.h"
#include "platform/ui/Animation.h"
#include "player/karaoke/DrawingHelpers.h"
#include "player/mixer/WidgetColors.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kNumberFadeSeconds = 0.25;
}

void MyMIDISliderSuperView::setFaderColor(const MIDIColor& color)
{
    MIDIColor chosen;
    // The colour is compared after the background check, so a new background takes effect at the
    // next call, not by itself.
    copyColor_invertIfAlmostEqualToBackgroud(color, chosen);
    if (chosen == mFaderColor) return;
    mFaderColor = chosen;
    setNeedsDisplayInRect(knobRect());
}

void MyMIDISliderSuperView::redrawKnob()
{
    setNeedsDisplayInRect(mDrawnKnob);
    setNeedsDisplayInRect(knobRect());
}

gfx::Rect MyMIDISliderSuperView::knobRect() const
{
    gfx::Point from, to;
    knobLine(from, to);
    // Half the thickness plus a spare point: for a thickness of 10 and a horizontal line at y
    // 50.3, the rectangle runs from 44 to 57.
    const float half = knobThickness() / 2 + 1;
    const float x = std::min(from.x, to.x), y = std::min(from.y, to.y);
    // Whole points: no pixel at the edge is drawn half anew.
    const float x0 = std::floor(x - half), y0 = std::floor(y - half);
    const float x1 = std::ceil(std::max(from.x, to.x) + half), y1 = std::ceil(std::max(from.y, to.y) + half);
    return gfx::Rect{x0, y0, x1 - x0, y1 - y0}.intersection(bounds());
}

void MyMIDISliderSuperView::updateModel(gfx::Point p)
{
    // Read before the store; afterwards the comparison would find no change and nothing would be
    // announced.
    int16_t old = modelValue();
    int16_t v = valueForPoint(p);
    storeModelValue(v);
    if (v != old) {
        setModelValue(v);
        setNeedsDisplay();
    }
}

void MyMIDISliderSuperView::createNumberDisplayView(ui::View& enclosing)
{
    mEnclosing = enclosing.shared_from_this();
    if (mNumberView) mNumberView->removeFromSuperview();
    mNumberView = ui::View::make<MyMIDINumberDisplayView>(protectedGetNumberViewRectangle());
    // The display gets the fader's present cell pointer, so setModel has to come before this call;
    // a later one does not reach the display.
    mNumberView->setModel(model());
    enclosing.addSubview(mNumberView);
    mNumberView->setAlpha(0);
}

void MyMIDISliderSuperView::positionNumberDisplayView()
{
    if (mNumberView) mNumberView->setRect(protectedGetNumberViewRectangle());
}

void MyMIDISliderSuperView::showNumberDisplay()
{
    if (!mNumberView) return;
    if (auto enclosing = enclosingView()) enclosing->bringSubviewToFront(mNumberView.get());
    mNumberView->setAlpha(1);
    mNumberView->setRect(protectedGetNumberViewRectangle());
    mNumberView->refresh();
}

void MyMIDISliderSuperView::refreshNumberDisplay()
{
    if (mNumberView) mNumberView->refresh();
}

void MyMIDISliderSuperView::hideTemporaySubView()
{
    if (!mNumberView || mNumberView->alpha() == 0) return;  // nothing shows: nothing to fade
    // The block holds its own reference, so the display survives the fade even if
    // createNumberDisplayView replaces it meanwhile.
    auto shown = mNumberView;
    ui::Animate(kNumberFadeSeconds, [shown] { shown->setAlpha(0); });
}

void MyMIDISliderSuperView::touchesEnded(const ui::TouchSet&, const ui::Event*) { hideTemporaySubView(); }
void MyMIDISliderSuperView::touchesCancelled(const ui::TouchSet&, const ui::Event*) { hideTemporaySubView(); }

void MyMIDISliderSuperView::drawFader(gfx::Context& cx, gfx::Point trackFrom, gfx::Point trackTo, gfx::Point knobFrom,
                                      gfx::Point knobTo, float thickness) const
{
    cx.saveGState();
    cx.setShouldAntialias(false);
    cx.setLineWidth(1);
    cx.setStrokeColor(gfx::Color::black());
    StrokeLine(cx, trackFrom.x, trackFrom.y, trackTo.x, trackTo.y);
    cx.setLineWidth(thickness);
    cx.setStrokeColor(ColorFromMIDIColor(mFaderColor));
    StrokeLine(cx, knobFrom.x, knobFrom.y, knobTo.x, knobTo.y);
    mDrawnKnob = knobRect();
    cx.setLineWidth(frameLineWidth);
    cx.setStrokeColor(kWidgetActivityColor);
    cx.strokeRect(bounds());
    cx.restoreGState();
}
