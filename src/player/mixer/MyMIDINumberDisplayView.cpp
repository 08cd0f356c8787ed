/*
 * Shows a view's MIDI value as a number in a label inside a stroked frame. awakeFromLayout creates
 * the label and has to run before setRect, refresh or drawRect, which all use it.
 */
#include "player/mixer/MyMIDINumberDisplayView.h"

#include "platform/graphics/Context.h"
#include "player/mixer/WidgetColors.h"
#include "util/MyUIFont.h"

#include <string>

namespace {
constexpr float kLabelInset = 2;
}

MyMIDINumberDisplayView::MyMIDINumberDisplayView(gfx::Rect frame) : MyMIDISuperView(frame) {}

void MyMIDINumberDisplayView::awakeFromLayout()
{
    mLabel = ui::View::make<ui::Label>();
    mLabel->setTextAlignment(gfx::TextAlignment::Center);
    mLabel->setAdjustsFontSizeToFitWidth(true);
    mLabel->setTextColor(gfx::Color::white());
    mLabel->setBackgroundColor(gfx::Color::black());
    addSubview(mLabel);
    layoutLabel();
}

void MyMIDINumberDisplayView::layoutLabel()
{
    gfx::Rect r = bounds().insetBy(kLabelInset, kLabelInset);
    mLabel->setFrame(r);
    // The font size follows the label's height: a view 20 points high gives 16. A label without
    // height keeps its font.
    if (r.height() > 0) mLabel->setFont(MyRegularMonoSpacedFontOfSize(r.height()));
}

void MyMIDINumberDisplayView::setRect(gfx::Rect frame)
{
    // The frame has to be set first, because layoutLabel works from the view's bounds.
    setFrame(frame);
    layoutLabel();
}

void MyMIDINumberDisplayView::refresh()
{
    mLabel->setText(std::to_string(modelValue()));
    setNeedsDisplay();
}

void MyMIDINumberDisplayView::drawRect(gfx::Context& cx, gfx::Rect)
{
    cx.saveGState();
    cx.setShouldAntialias(false);
    cx.setStrokeColor(kWidgetActivityColor);
    cx.setLineWidth(3);
    cx.strokeRect(bounds());
    cx.restoreGState();
    // Set again here so that a redraw without refresh still shows the current value.
    mLabel->setText(std::to_string(modelValue()));
}
