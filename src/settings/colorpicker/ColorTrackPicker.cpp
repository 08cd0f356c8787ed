/*
 * Turns the first touch and each later move into a point in the control's own coordinates for the
 * subclass to interpret; returning true keeps the tracking going.
 */
#include "settings/colorpicker/ColorTrackPicker.h"

#include "platform/ui/Touch.h"

bool ColorTrackPicker::beginTracking(const ui::Touch& touch, const ui::Event*)
{
    trackIndicatorWithTouch(touch.locationInView(this));
    return true;
}

bool ColorTrackPicker::continueTracking(const ui::Touch& touch, const ui::Event*)
{
    trackIndicatorWithTouch(touch.locationInView(this));
    return true;
}

ZelColorIndicatorView& ColorTrackPicker::ensureIndicator()
{
    // Created once, then reused by later layouts.
    if (!mIndicator) {
        mIndicator = View::make<ZelColorIndicatorView>();
        addSubview(mIndicator);
    }
    return *mIndicator;
}
