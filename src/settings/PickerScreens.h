#pragma once
// The option screens that set a number from a range too long for a list: a
// spinning picker in a row of its own. Choosing a picker row applies it at
// once. "Lyrics Display Type" adds the list of the six display types above
// its picker of the lyrics display delay.

#include "settings/OptionRowsScreen.h"

#include <memory>

class OptionPlayerScreen;

inline constexpr const char* kReloadTableViewNotificationName = "ReloadTableView";

std::shared_ptr<OptionRowsScreen> MakeFontSizeScreen();
std::shared_ptr<OptionRowsScreen> MakeLyricLinesScreen(OptionPlayerScreen& player);
std::shared_ptr<OptionRowsScreen> MakeVisibleMixerChannelsScreen(OptionPlayerScreen& player);
std::shared_ptr<OptionRowsScreen> MakeKaraokeViewTypeScreen(OptionPlayerScreen& player);
