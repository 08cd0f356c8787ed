#pragma once
// The option screens that offer one choice out of a fixed list. Each maker
// returns a screen ready to push; the "ToString" functions give the localised
// text of a value for the Settings screen's own rows (empty outside the list).

#include "settings/OptionScreen.h"
#include "settings/OptionScreenHosts.h"

#include <memory>
#include <optional>
#include <string>

class MySynthEngine;

inline constexpr const char* kSetFlowButtonStateNotification = "SetFlowButtonState";
inline constexpr const char* kSetFlowOrNextButtonNotification = "SetFlowOrNextButton";
inline constexpr int kDelayForever = 2147483647;

std::shared_ptr<OptionScreen> MakeWhenToSaveEditsScreen();
std::shared_ptr<OptionScreen> MakeFileDisplayTypeScreen();
std::shared_ptr<OptionScreen> MakeTempoKeySignDisplayScreen();
std::shared_ptr<OptionScreen> MakeSoloMuteButtonsScreen(OptionPlayerScreen& player);
std::shared_ptr<OptionScreen> MakeWhenSongEndsScreen();
std::shared_ptr<OptionScreen> MakeStartPlaybackAutoShowScreen();
std::shared_ptr<OptionScreen> MakeWhenSelectingFileScreen();
std::shared_ptr<OptionScreen> MakeDelayBeforePlaybackScreen(MySynthEngine& engine);
std::shared_ptr<OptionScreen> MakeSelectSplitScreenModeScreen();
std::shared_ptr<OptionScreen> MakeExternalScreenSettingsScreen(OptionPlayerScreen& player);
std::shared_ptr<OptionScreen> MakeTopCueSliderDisplayScreen(MySynthEngine& engine);
std::shared_ptr<OptionScreen> MakeTopBarContainsScreen();
std::shared_ptr<OptionScreen> MakeStartPlaybackFromScreen();
std::shared_ptr<OptionScreen> MakeChordsPerLineScreen(OptionPlayerScreen& player);
std::shared_ptr<OptionScreen> MakeAutoChordResolutionScreen(OptionPlayerScreen& player);
std::shared_ptr<OptionScreen> MakeSearchLineBreakModeScreen();

std::optional<std::string> WhenSongEndsToString(int value);
std::optional<std::string> SoloMuteButtonsToString(int value);
std::optional<std::string> ExternalScreenSettingsToString(int value);
std::optional<std::string> AutoChordResolutionToString(int value);

// The row mappings whose lists are not in value order.
int DelayBeforePlaybackValueToRow(int seconds);
int DelayBeforePlaybackRowToValue(int row);
