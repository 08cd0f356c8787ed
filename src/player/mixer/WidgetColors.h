#pragma once
// The two colours every drawn player widget shares.

#include "platform/graphics/Color.h"

// Frames of cells and pickers.
inline const gfx::Color kWidgetFrameGrey = gfx::Color::rgba(0.5f, 0.5f, 0.5f, 1);
// Frames of the MIDI controls and of whatever is active.
inline const gfx::Color kWidgetActivityColor = gfx::Color::rgba(253 / 255.0f, 252 / 255.0f, 184 / 255.0f, 1);
