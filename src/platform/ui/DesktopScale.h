#pragma once
// The scale the desktop asks programs to draw at, in pixels per point, where
// the window system leaves scaling to the program (X11): `GDK_SCALE`, as GTK
// programs take it, else the desktop's font resolution (the X resource
// `Xft.dpi`) over 96. Either is rounded to a whole or half step; 1 when
// neither says anything usable.

#include <optional>
#include <string_view>

namespace ui {

// No desktop draws at more; beyond it a window would take gigabytes.
inline constexpr float kLargestScale = 4;

float DesktopScale();

// A scale in whole or half steps from 1 to kLargestScale (a scale of 1.25
// would put every line between two pixels); nullopt for what is no positive number.
std::optional<float> HalfStepScale(double value);

// The two sources on their own: nullopt where the value says nothing usable.
std::optional<float> ScaleFromGdkScale(const char* value);
// `resources` is the X resource database as text ("Xft.dpi:\t144\n...").
std::optional<float> ScaleFromXResources(std::string_view resources);

} // namespace ui
