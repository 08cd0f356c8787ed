#pragma once
// The file-list settings live in memory: each test starts them from zero, as a
// fresh store without those keys would, and leaves them as it found them.

#include "engine/EngineSettings.h"
#include "shell/AppSettings.h"

#include <cstring>

class ListSettingsScope {
public:
    ListSettingsScope() { set(false, 0, 0, 0, false); }
    ~ListSettingsScope() { set(mShowAll, mDisplayType, mBpmKey, mEncoding, mCloudSync); }
    ListSettingsScope(const ListSettingsScope&) = delete;
    ListSettingsScope& operator=(const ListSettingsScope&) = delete;

    // What the settings screen would do for one of the list keys.
    static void set(const char* key, int64_t value)
    {
        if (std::strcmp(key, "ShowAllFiles") == 0) gShowAllFiles = value != 0;
        else if (std::strcmp(key, "FileDisplayType") == 0) gFileDisplayType = static_cast<int32_t>(value);
        else if (std::strcmp(key, "DisplayBPMKeySignature") == 0) gDisplayBPMKeySignature = static_cast<int32_t>(value);
        else if (std::strcmp(key, "CharacterEncoding") == 0) gCharacterEncoding = static_cast<int32_t>(value);
    }

private:
    static void set(bool showAll, int32_t displayType, int32_t bpmKey, int32_t encoding, bool cloudSync)
    {
        gShowAllFiles = showAll;
        gFileDisplayType = displayType;
        gDisplayBPMKeySignature = bpmKey;
        gCharacterEncoding = encoding;
        gCloudSyncPlaylists = cloudSync;
    }

    bool mShowAll = gShowAllFiles;
    int32_t mDisplayType = gFileDisplayType;
    int32_t mBpmKey = gDisplayBPMKeySignature;
    int32_t mEncoding = gCharacterEncoding;
    bool mCloudSync = gCloudSyncPlaylists;
};
