/*
 * Turns a colour into bytes and back through the bit patterns of its floats, shifting byte by byte
 * so that the stored order is the same on every host.
 */
#include "player/StoredColor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {
constexpr std::size_t kComponentBytes = 4;
constexpr std::size_t kColorBytes = 4 * kComponentBytes;
} // namespace

fnd::Value::Data EncodeStoredColor(const StoredRGBA& rgba)
{
    fnd::Value::Data data(kColorBytes);
    for (std::size_t c = 0; c < rgba.size(); ++c) {
        const uint32_t bits = std::bit_cast<uint32_t>(rgba[c]);
        // 1.0 has the bits 0x3F800000 and is stored as 00 00 80 3F.
        for (std::size_t b = 0; b < kComponentBytes; ++b) data[c * kComponentBytes + b] = uint8_t(bits >> (8 * b));
    }
    return data;
}

bool DecodeStoredColor(const fnd::Value::Data& data, StoredRGBA& rgba)
{
    // Ten bytes give two whole floats, so blue and alpha stay untouched.
    const std::size_t whole = std::min(data.size(), kColorBytes) / kComponentBytes;
    bool intact = data.size() == kColorBytes;
    for (std::size_t c = 0; c < whole; ++c) {
        uint32_t bits = 0;
        for (std::size_t b = 0; b < kComponentBytes; ++b) bits |= uint32_t(data[c * kComponentBytes + b]) << (8 * b);
        const float value = std::bit_cast<float>(bits);
        // Tested before the clamp, which would let NaN through because it compares false with both
        // bounds.
        if (std::isnan(value)) {
            intact = false;
            continue;
        }
        const float held = std::clamp(value, 0.0f, 1.0f);
        intact = intact && held == value;
        rgba[c] = held;
    }
    return intact;
}
