/*
 * Maps each side of the dead zone linearly onto its own part of the value range, so that before
 * rounding both directions agree outside the zone and 0 goes back to the centre.
 */
#include "settings/CLinearSliderConverter.h"

#include <algorithm>
#include <cmath>

namespace {

double Centre(const CLinearSliderConverter& c)
{
    return c.sliderMaximum * -c.valueMinimum / (c.valueMaximum - c.valueMinimum);
}

} // namespace

double CLinearSliderConverter::SliderToValue(double position) const
{
    const double c = Centre(*this);
    double value = 0;
    // With a slider maximum of 100, values -50 to 50 and a dead zone of 10, position 80 gives 50 *
    // 20 / 40 = 25.
    if (position > c + deadZone) value = valueMaximum * (position - (c + deadZone)) / (sliderMaximum - (c + deadZone));
    else if (position < c - deadZone) value = valueMinimum - valueMinimum * position / (c - deadZone);
    if (roundValue) value = std::round(value);
    return std::clamp(value, valueMinimum, valueMaximum);
}

double CLinearSliderConverter::ValueToSlider(double value) const
{
    const double c = Centre(*this);
    double position = c;
    if (value < 0) position = (value - valueMinimum) * (c - deadZone) / -valueMinimum;
    else if (value > 0) position = c + deadZone + value / valueMaximum * (sliderMaximum - (c + deadZone));
    if (roundSliderValue) position = std::round(position);
    return std::clamp(position, 0.0, sliderMaximum);
}
