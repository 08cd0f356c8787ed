#pragma once
// Settings of the list, player and option screens that no lower layer reads,
// named after their user-defaults key with a g prefix. The settings store
// loads and saves them; the option screens write them in place. All are
// main-thread values. (The settings the engine and song model read live with
// them: engine/EngineSettings.h, engine/OutputRouting.h, engine/MyMIDIInput.h,
// songmodel/LyricSettings.h and a few more.)

#include <cstdint>

extern int32_t gWhenToSaveEditFile;        // 0 never, 1 always, 2 ask first
extern bool gShowAllFiles;                 // lists show every file, not only songs
extern bool gAllowSleeping;                // the device may sleep
extern bool gTopCueSliderDisplayBars;      // top-bar slider in bars instead of time
extern int32_t gTableViewFontSize;         // list font size in points
extern bool gTopBarContainsLessTransportButtons;
extern bool gSplitScreenMode;
extern bool gCloudSyncPlaylists;
extern int32_t gPlayListSortType;          // 0 none, 1 name, 2 tempo, 3 key signature, 4 random
extern int32_t gExternalScreenDisplayType; // 0 lyrics and chords, 1 lyrics, 2 chords
extern int32_t gDisplayBPMKeySignature;    // 0 nothing, 1 BPM, 2 key, 3 both
extern int32_t gFilesLeftNavBarDisplayFlags; // bit flags of the Files bar buttons, 0..7
extern int32_t gSoloMuteButtonsState;
extern bool gSearchInEveryFolder;
extern bool gPrependFolderNamesWhenSearching;
extern int32_t gSearchLineBreakMode;
extern bool gRecentlyPlayedListAddFileFirst;
