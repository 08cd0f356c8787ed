#pragma once
// Colours as the player screen keeps them in the user defaults: a data value
// of 16 bytes, four 32-bit floats red, green, blue, alpha (little-endian),
// each 0..1.

#include "platform/foundation/Value.h"

#include <array>

using StoredRGBA = std::array<float, 4>;

fnd::Value::Data EncodeStoredColor(const StoredRGBA& rgba);

// Copies the components that `data` holds over `rgba` and leaves the rest as
// they were (the preferences file can be edited by hand): a short value
// replaces only its whole leading floats, bytes past 16 are ignored, and a
// component that is not a number is kept; the others are held to 0..1.
// False when anything was kept or held.
bool DecodeStoredColor(const fnd::Value::Data& data, StoredRGBA& rgba);
