#pragma once
// The top bar's two named layouts: "TopBarViewController_iPhone_6" for tall
// phone screens (two rows under the status bar: the transport buttons, the
// song's name and the tempo and transpose boxes, then the cue slider with its
// times) and "TopBarViewController_iOS7" for the others (the same two rows on
// a phone, one row on a pad, where the player screen has its own tempo and
// transpose). Each is drawn at the width of a portrait screen; its views
// stretch or keep to their side as the bar grows, and the bar arranges the
// rest itself.

inline constexpr const char* kTopBarLayout = "TopBarViewController_iOS7";
inline constexpr const char* kTopBarLayoutTallPhone = "TopBarViewController_iPhone_6";

void RegisterTopBarLayouts();
