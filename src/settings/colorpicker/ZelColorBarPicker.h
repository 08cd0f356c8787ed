#pragma once
// The hue bar: its spectrum image and the control that moves the hue along it.

#include "settings/colorpicker/ColorTrackPicker.h"

namespace gfx {
class Image;
}

// The hue spectrum (full saturation and brightness) stretched over the bounds.
class ZelColorBarView : public ui::View {
public:
    std::string className() const override { return "ZelColorBarView"; }
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    std::shared_ptr<gfx::Image> mImage;
};

// Sends value-changed whenever the hue (0..1) changes, by touch or by code.
class ZelColorBarPicker : public ColorTrackPicker {
public:
    std::string className() const override { return "ZelColorBarPicker"; }

    float value() const { return mValue; }
    void setValue(float value);
    void layoutSubviews() override;

protected:
    void trackIndicatorWithTouch(gfx::Point p) override;

private:
    float mValue = 0;
};
