/*
 * Flips a value between on and off at touch-down and draws it as a framed box, with a filled dot
 * while on. Changes of value or colour only request a redraw; drawRect reads the current state.
 */
#include "player/mixer/MyMIDIButtonView.h"

#include "platform/graphics/Context.h"
#include "player/karaoke/DrawingHelpers.h"
#include "player/mixer/WidgetColors.h"

#include <algorithm>

void MyMIDIButtonView::setActiveColor(const MIDIColor& color)
{
    copyColor_invertIfAlmostEqualToBackgroud(color, mActiveColor);
    setNeedsDisplay();
}

void MyMIDIButtonView::setActiveUIColor(const gfx::Color& color)
{
    // Without a successful conversion c is not used, and the old colour stays with no redraw.
    MIDIColor c;
    if (MIDIColorFromColor(color, c)) setActiveColor(c);
}

void MyMIDIButtonView::touchesBegan(const ui::TouchSet& touches, const ui::Event*)
{
    for (auto& t : touches)
        if (bounds().contains(t->locationInView(this))) {
            // Returns after the first touch inside, so two fingers landing together flip the value
            // once and don't cancel each other out.
            updateModel();
            return;
        }
}

void MyMIDIButtonView::updateModel()
{
    setModelValue(modelValue() == 0 ? 1 : 0);
    setNeedsDisplay();
}

void MyMIDIButtonView::drawRect(gfx::Context& cx, gfx::Rect)
{
    gfx::Rect b = bounds();
    if (modelValue() != 0) {
        // The dot's diameter is half the shorter side: 10 points in a 30 by 20 button.
        float side = std::min(b.width(), b.height()) / 2;
        cx.saveGState();
        cx.setShouldAntialias(true);
        cx.setFillColor(ColorFromMIDIColor(mActiveColor));
        FillEllipse(cx, b.midX() - side / 2, b.midY() - side / 2, side, side);
        cx.restoreGState();
    }
    cx.saveGState();
    cx.setShouldAntialias(false);
    cx.setStrokeColor(kWidgetActivityColor);
    cx.setLineWidth(frameLineWidth);
    cx.strokeRect(b);
    cx.restoreGState();
}
