#pragma once
// A fader position along its usable length as a MIDI value and back.

#include <algorithm>
#include <cstdint>

constexpr int16_t kMIDIValueMax = 127;

// `fraction` of the way from the value-0 end: a value cut to an integer and held to 0..127.
inline int16_t MIDIValueForFraction(float fraction)
{
    float v = fraction * kMIDIValueMax;
    if (!(v > 0)) return 0;  // also NaN from a zero length
    return static_cast<int16_t>(std::min<float>(v, kMIDIValueMax));
}

// How far from the value-0 end the value stands, held to 0..length.
inline float FractionForMIDIValue(int16_t value) { return static_cast<float>(value) / kMIDIValueMax; }
inline float HoldToLength(float p, float length) { return std::clamp(p, 0.0f, std::max(0.0f, length)); }
