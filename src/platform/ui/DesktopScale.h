#pragma once
// The scale the desktop asks programs to draw at, in pixels per point, where
// the window system leaves scaling to the program (X11): `GDK_SCALE`, as GTK
// programs take it, else the desktop's font resolution (the X resource
// `Xft.dpi`) over 96. GDK_SCALE is a whole number, as GTK takes it; the
// font resolution is taken in quarter steps (GNOME's "Large Text", 120 dpi,
// is 1.25). 1 when neither says anything usable.

#include <optional>
#include <string_view>

namespace ui {

// No desktop draws at more; beyond it a window would take gigabytes.
inline constexpr float kLargestScale = 4;

float DesktopScale();

// A scale in quarter steps from 1 to kLargestScale, the steps desktops offer
// (1.25 is GNOME's large text); views keep their edges on whole pixels at
// each of them. nullopt for what is no positive number.
std::optional<float> QuarterStepScale(double value);

// The two sources on their own: nullopt where the value says nothing usable.
std::optional<float> ScaleFromGdkScale(const char* value);
// `resources` is the X resource database as text ("Xft.dpi:\t144\n...").
std::optional<float> ScaleFromXResources(std::string_view resources);

} // namespace ui
