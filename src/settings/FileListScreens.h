#pragma once
// The screens whose settings change how the file lists are built or searched:
// the character set of lyrics and sequence names, where a search looks
// ("Search in", applied when the user leaves the screen), and the order of
// the files in a playlist.

#include "settings/OptionRowsScreen.h"

#include <memory>
#include <vector>

class MySynthEngine;
class OptionPlayerScreen;

// Every name shown follows a new character set at once: the lyrics, the
// lists and the loaded song's title (`engine`, when there is one).
std::shared_ptr<OptionRowsScreen> MakeCharEncodingScreen(OptionPlayerScreen& player, MySynthEngine* engine);
std::shared_ptr<OptionRowsScreen> MakeSearchOptionsScreen();
std::shared_ptr<OptionRowsScreen> MakePlaylistSortTypeScreen();
// The sort types listed on this device, in row order (tempo and key only
// on the large layouts).
std::vector<int> PlaylistSortTypeRows();
