#pragma once
// Names of the notifications the engine posts and observes. A payload the
// platform would carry as the notification's object (a number, a file name)
// travels in userInfo; the object is the engine itself.

#include "platform/ui/ApplicationNotifications.h"

inline constexpr const char* kVisualMetronomeNotification = "VisualMetronomeNotification";
inline constexpr const char* kNotifyMainWindowAboutNewTextEvent = "NotifyMainWindowAboutNewTextEvent";
inline constexpr const char* kUpdateFilesViewForFileAfterSaving = "UpdateFilesViewForFileAfterSaving";
inline constexpr const char* kAutoSwitchViewNotification = "ORVAutoSwitchViewNotification";
inline constexpr const char* kSetFlowButtonState = "SetFlowButtonState";
inline constexpr const char* kFilesDataModelUpdatedNotification = "ORVFilesDataModelUpdatedNotification";

// The application's life cycle, as the UI layer posts it.
using ui::kApplicationDidBecomeActiveNotification;
using ui::kApplicationDidEnterBackgroundNotification;
using ui::kApplicationWillEnterForegroundNotification;
using ui::kApplicationWillResignActiveNotification;
using ui::kApplicationWillTerminateNotification;
