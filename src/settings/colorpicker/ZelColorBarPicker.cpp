/*
 * Draws the hue strip and keeps the chosen hue. A touch becomes a fraction of the track, setValue
 * stores and announces it, and the next layout moves and recolours the indicator.
 */
#include "settings/colorpicker/ZelColorBarPicker.h"

#include "settings/colorpicker/ColorMath.h"

#include "platform/graphics/Context.h"

void ZelColorBarView::drawRect(gfx::Context& cx, gfx::Rect)
{
    // The strip does not depend on the chosen hue, so one image serves each redraw; a null result
    // is tried again next time.
    if (!mImage) mImage = MakeColorBarImage(0, {0, 1, 1});
    if (mImage) cx.drawImage(*mImage, bounds());
}

void ZelColorBarPicker::setValue(float value)
{
    // Stops a handler that sets the same value back from setting off another event.
    if (value == mValue) return;
    mValue = value;
    sendActionsForControlEvents(ui::ControlEventValueChanged);
    setNeedsLayout();
}

void ZelColorBarPicker::trackIndicatorWithTouch(gfx::Point p)
{
    setValue(ColorTrackFraction(p.x, bounds().width()));
}

void ZelColorBarPicker::layoutSubviews()
{
    ColorTrackPicker::layoutSubviews();
    auto& indicator = ensureIndicator();
    indicator.setColor(gfx::Color::hsb(mValue, 1, 1));
    indicator.setCenter({ColorTrackPosition(mValue, bounds().width()), bounds().midY()});
}
