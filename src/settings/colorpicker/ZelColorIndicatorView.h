#pragma once
// The round indicator the hue bar and the square show where the colour lies,
// and the track geometry both pickers share.

#include "platform/ui/View.h"

// The pickers keep their track this far from each edge, so the indicator
// stays whole at the ends.
constexpr float kColorPickerInset = 20;
constexpr float kColorIndicatorSize = 24;

// Where `position` lies along a track of `length` inset at both ends, 0..1
// (a length of 40 points or less has no room for the insets: then along all of it).
float ColorTrackFraction(float position, float length);
// The position of a fraction 0..1 along such a track.
float ColorTrackPosition(float fraction, float length);

class ZelColorIndicatorView : public ui::View {
public:
    ZelColorIndicatorView();
    std::string className() const override { return "ZelColorIndicatorView"; }

    const gfx::Color& color() const { return mColor; }
    void setColor(const gfx::Color& c) { setDrawn(mColor, c); }

    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    gfx::Color mColor = gfx::Color::black();
};
