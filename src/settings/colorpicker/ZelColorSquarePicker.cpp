/*
 * Shows the saturation and brightness square of one hue and moves a point in it: a touch becomes a
 * value, the value is reported, and layout places the indicator from it.
 */
#include "settings/colorpicker/ZelColorSquarePicker.h"

#include "settings/colorpicker/ColorMath.h"

void ZelColorSquareView::setHue(float hue)
{
    // Hue 0 is also the starting value, so the image is tested too.
    if (hue == mHue && image()) return;
    mHue = hue;
    updateContent();
}

void ZelColorSquareView::updateContent()
{
    setImage(MakeSaturationBrightnessImage(mHue * 360));
}

void ZelColorSquarePicker::setValue(gfx::Point value)
{
    if (value.x == mValue.x && value.y == mValue.y) return;
    mValue = value;
    sendActionsForControlEvents(ui::ControlEventValueChanged);
    setNeedsLayout();
}

void ZelColorSquarePicker::setHue(float hue)
{
    if (hue == mHue) return;
    mHue = hue;
    updateIndicatorColor();
}

void ZelColorSquarePicker::updateIndicatorColor()
{
    if (indicator()) indicator()->setColor(gfx::Color::hsb(mHue, mValue.x, mValue.y));
}

void ZelColorSquarePicker::trackIndicatorWithTouch(gfx::Point p)
{
    // y grows downward but brightness upward: a touch a quarter of the way down gives 0.75.
    setValue({ColorTrackFraction(p.x, bounds().width()), 1 - ColorTrackFraction(p.y, bounds().height())});
}

void ZelColorSquarePicker::layoutSubviews()
{
    ColorTrackPicker::layoutSubviews();
    const float h = bounds().height();
    ensureIndicator().setCenter({ColorTrackPosition(mValue.x, bounds().width()), h - ColorTrackPosition(mValue.y, h)});
    updateIndicatorColor();
}
