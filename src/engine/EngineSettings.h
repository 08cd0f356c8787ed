#pragma once
// The settings the engine object reads, named after their user-defaults key
// with a g prefix. The settings code loads and saves them; the option
// screens write them in place. All are main-thread values.

#include <cstdint>

extern int32_t gFileDisplayType;        // 0 file, 1 sequence, 2 sequence - file, 3 file - sequence
extern int32_t gCharacterEncoding;      // 0..15
extern bool gSelectionStartsPlayback;
extern int32_t gSelectedDLSFile;        // index in the sound-bank list
extern float gSynthVolume;              // 0..1
extern bool gMixWithOtherAudio;
extern int32_t gCurrentHardwareIOBufferSizeBytes; // sample frames (128 or 256)
extern int32_t gLastSelectedCoreMIDIInputDevice;  // -1 = none
extern int32_t gMIDIInputIdleTimeOut;   // seconds
extern bool gMonitorMidiInputInBackground;
extern bool gMIDIClockOut;
extern int32_t gAutoShowView;           // 0 current, 1 mixer, 2 lyrics, 3 lyrics full screen
extern bool gDismissFullScreenAtSongEnd;
// Whether CoreMIDI (here: the MIDI layer) may be used at all.
extern bool gCoreMIDIAvailable;
// Set by the list screens and the main screen while their "Save edits?"
// question is open.
extern uint8_t gSaveEditsAlertShowing;

// The settings live in memory; the settings store keeps the preferences file
// in step with them. Whatever changes a setting says so here, from any
// thread, and the store writes the file soon after, once for a burst of
// changes, so that a change survives the program being killed.
void NoteSettingsChanged();
inline constexpr const char* kSettingsChangedNotification = "ORVSettingsChangedNotification";
// Posted on the main thread by the store just before it writes the file:
// whoever keeps settings of its own (the player options) puts them into the
// user defaults now.
inline constexpr const char* kSettingsWillBeSavedNotification = "ORVSettingsWillBeSavedNotification";

// More than one processor core: the fast timer period and the audio buffer
// size depend on it.
bool IsMultiCoreDevice();
