#pragma once
// Where the program's first screen (the pad in landscape, its default)
// shows what the end-to-end tests click and look at, in window coordinates,
// and the colours they look for.

#include "support/e2e/ScreenImage.h"

#include <cstdint>

namespace e2e {

// The Files list: below the 20-point status bar, the 70-point top bar and
// the 44-point navigation bar; each section a 28-point header, then 40-point rows.
inline constexpr int kFilesListTop = 20 + 70 + 44, kListHeader = 28, kListRow = 40;

// The middle of the row with `headers` section headers (its own section's
// included) and `rows` rows above it.
inline constexpr int ListRowMiddle(int headers, int rows) { return kFilesListTop + headers * kListHeader + rows * kListRow + kListRow / 2; }

// The grey of a chosen row.
inline bool IsChosenRow(uint32_t pixel) { return IsGrey(pixel, 217, 6); }

} // namespace e2e
