#pragma once
// Turns a slider position into a value and back, with a dead zone around the
// centre that gives exactly 0, so a slider can be put back to "unchanged"
// by hand. Positions run from 0 to the slider maximum; values from a
// negative minimum to a positive maximum, 0 in the middle.

struct CLinearSliderConverter {
    CLinearSliderConverter(double sliderMaximum, double valueMinimum, double valueMaximum, double deadZone)
        : sliderMaximum(sliderMaximum), valueMinimum(valueMinimum), valueMaximum(valueMaximum), deadZone(deadZone)
    {
    }

    double SliderToValue(double position) const;
    double ValueToSlider(double value) const;

    double sliderMaximum;
    double valueMinimum;
    double valueMaximum;
    double deadZone;  // half-width of the band around the centre, in slider units
    bool roundSliderValue = false;
    bool roundValue = false;
};
