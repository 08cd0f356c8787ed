#include "player/mixer/MyMIDISliderSuperView.h"

#include "platform/graphics/Context.h"
#include "platform/ui/Animation.h"
#include "player/karaoke/DrawingHelpers.h"
#include "player/mixer/WidgetColors.h"

namespace {
constexpr double kNumberFadeSeconds = 0.25;
}

void MyMIDISliderSuperView::setFaderColor(const MIDIColor& color)
{
    copyColor_invertIfAlmostEqualToBackgroud(color, mFaderColor);
    setNeedsDisplay();
}

void MyMIDISliderSuperView::updateModel(gfx::Point p)
{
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
    if (!mNumberView) return;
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
    cx.setLineWidth(frameLineWidth);
    cx.setStrokeColor(kWidgetActivityColor);
    cx.strokeRect(bounds());
    cx.restoreGState();
}
