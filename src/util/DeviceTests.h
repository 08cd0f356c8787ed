#pragma once
// Questions about the device the screens lay themselves out for.

// The setting "show the status bar in portrait" (iPhone only); the settings
// code loads it, the screens read it through ShouldShowStatusBar.
extern bool gShowStatusBarInPortrait;

// The main screen is narrower than it is tall (a square one is not portrait).
bool IsPortraitScreen();
bool IsLandscapeScreen();
// IsMultiCoreDevice() is the engine's (engine/EngineSettings.h): one answer for
// the timer period, the audio buffer and the screens.

// Always on the iPad; on the iPhone only in portrait and when the setting asks for it.
bool ShouldShowStatusBar(bool portrait);
bool ShouldHideStatusBar(bool portrait);
