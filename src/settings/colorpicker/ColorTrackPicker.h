#pragma once
// What the hue bar's and the square's controls share: the value follows the
// finger from the first touch on, and a round indicator (made at the first
// layout) shows where it lies.

#include "settings/colorpicker/ZelColorIndicatorView.h"

#include "platform/ui/Control.h"

class ColorTrackPicker : public ui::Control {
public:
    // Null until the first layout.
    ZelColorIndicatorView* indicator() const { return mIndicator.get(); }

    bool beginTracking(const ui::Touch& touch, const ui::Event* event) override;
    bool continueTracking(const ui::Touch& touch, const ui::Event* event) override;

protected:
    // Moves the value to a point in the bounds.
    virtual void trackIndicatorWithTouch(gfx::Point p) = 0;
    ZelColorIndicatorView& ensureIndicator();

private:
    std::shared_ptr<ZelColorIndicatorView> mIndicator;
};
