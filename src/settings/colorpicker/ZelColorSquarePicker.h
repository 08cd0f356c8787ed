#pragma once
// The saturation/brightness square of one hue: its image and the control
// that moves the point in it (x saturation, y brightness, each 0..1).

#include "settings/colorpicker/ColorTrackPicker.h"

#include "platform/ui/ImageView.h"

class ZelColorSquareView : public ui::ImageView {
public:
    std::string className() const override { return "ZelColorSquareView"; }
    float hue() const { return mHue; }
    // Rebuilds the image when the hue changes or there is none yet.
    void setHue(float hue);

private:
    void updateContent();
    float mHue = 0;
};

// Sends value-changed whenever the point changes, by touch or by code.
class ZelColorSquarePicker : public ColorTrackPicker {
public:
    std::string className() const override { return "ZelColorSquarePicker"; }

    gfx::Point value() const { return mValue; }
    void setValue(gfx::Point value);
    float hue() const { return mHue; }
    void setHue(float hue);
    void layoutSubviews() override;

protected:
    void trackIndicatorWithTouch(gfx::Point p) override;

private:
    void updateIndicatorColor();
    gfx::Point mValue{0, 0};
    float mHue = 0;
};
