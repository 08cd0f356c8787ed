#pragma once

#include <cstdint>

// A key signature as chord work sees it: signed sharps (negative = flats)
// and a minor flag. Two bytes, as stored in key-signature cells.
struct MusicKey {
    int8_t sharps = 0;  // -7..7
    uint8_t minor = 0;  // non-zero = minor

    friend constexpr bool operator==(MusicKey, MusicKey) = default;
};
