/*
 * Holds the settings with the values they have until stored ones are loaded over them.
 */
#include "shell/AppSettings.h"

int32_t gWhenToSaveEditFile = 2;
bool gShowAllFiles = false;
bool gAllowSleeping = true;
bool gTopCueSliderDisplayBars = false;
int32_t gTableViewFontSize = 20;
bool gTopBarContainsLessTransportButtons = false;
bool gSplitScreenMode = false;
bool gCloudSyncPlaylists = false;
int32_t gPlayListSortType = 0;
int32_t gExternalScreenDisplayType = 0;
// Device-dependent: registration gives the device's value (iPad 3 / 7, iPhone 0 / 6).
int32_t gDisplayBPMKeySignature = 0;
// All three bits are set; the iPhone's 6 is binary 110, without the lowest.
int32_t gFilesLeftNavBarDisplayFlags = 7;
int32_t gSoloMuteButtonsState = 0;
bool gSearchInEveryFolder = false;
bool gPrependFolderNamesWhenSearching = true;
int32_t gSearchLineBreakMode = 3;
bool gRecentlyPlayedListAddFileFirst = true;
