#pragma once
// Questions about the device the screens lay themselves out for.

#include <cstdint>

// The setting "show the status bar in portrait" (iPhone only); the settings
// code loads it, the screens read it through ShouldShowStatusBar.
extern bool gShowStatusBarInPortrait;
// Set at launch from the phone's longer side: more than 568 points (tall),
// more than 667 (taller). The top bar and the main screen grow on them.
extern uint8_t gTallPhoneScreen;
extern uint8_t gTallerPhoneScreen;

// The main screen is narrower than it is tall (a square one is not portrait).
bool IsPortraitScreen();
bool IsLandscapeScreen();
// IsMultiCoreDevice() is the engine's (engine/EngineSettings.h): one answer for
// the timer period, the audio buffer and the screens.

// Always on the iPad; on the iPhone only in portrait and when the setting asks for it.
bool ShouldShowStatusBar(bool portrait);
bool ShouldHideStatusBar(bool portrait);
