/*
 * Holds the starting values of the engine's settings and announces changes to them. The audio
 * buffer default is computed while the program's globals are initialised, so IsMultiCoreDevice
 * must not depend on anything set up later.
 */
#include "engine/EngineSettings.h"

#include "engine/EngineClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <thread>

int32_t gFileDisplayType = 2;
int32_t gCharacterEncoding = 0;
bool gSelectionStartsPlayback = true;
int32_t gSelectedDLSFile = 0;
float gSynthVolume = 0.7f;
bool gMixWithOtherAudio = false;
int32_t gCurrentHardwareIOBufferSizeBytes = IsMultiCoreDevice() ? 128 : 256;
int32_t gLastSelectedCoreMIDIInputDevice = -1;
int32_t gMIDIInputIdleTimeOut = 3600;
bool gMonitorMidiInputInBackground = false;
bool gMIDIClockOut = false;
int32_t gAutoShowView = 0;
bool gDismissFullScreenAtSongEnd = false;
bool gCoreMIDIAvailable = false;
uint8_t gSaveEditsAlertShowing = 0;

bool IsMultiCoreDevice()
{
    // The physical count is 0 when the machine does not tell; the logical one then decides.
    const uint32_t physical = GetPhysicalCPUCount();
    // A known physical count settles it: one physical core with two logical ones counts as
    // single-core.
    if (physical > 0) return physical > 1;
    return std::thread::hardware_concurrency() > 1;
}

void NoteSettingsChanged()
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    // Observers of this notification run on the main thread whichever thread made the change.
    if (fnd::RunLoop::isMainThread()) center.post(kSettingsChangedNotification);
    else center.postOnMainThread({kSettingsChangedNotification, nullptr, {}}, false);
}
