#pragma once
// The option screens that set several flags at once (drum and always-muted
// channels, the Files bar buttons, what follows loading a file) and the
// channel remapping of the MIDI output with its channel choice. A tap
// toggles its own row.

#include "settings/OptionRowsScreen.h"

#include <memory>

class OptionPlayerScreen;

inline constexpr int kAddToPlaylistButtonFlag = 1;
inline constexpr int kExportButtonFlag = 2;
inline constexpr int kImportButtonFlag = 4;

std::shared_ptr<OptionRowsScreen> MakeDrumChannelsScreen(OptionPlayerScreen& player);
std::shared_ptr<OptionRowsScreen> MakeMutedMelodyChannelsScreen(OptionPlayerScreen& player);
// Posts "FilesViewLeftNavBarButtonsChanged" when the user has left it.
std::shared_ptr<OptionRowsScreen> MakeFilesLeftNavBarButtonsScreen();
std::shared_ptr<OptionRowsScreen> MakeAfterLoadingOptionsScreen();
// The output channel of each song channel (MIDI output only). A new target
// applies when the user comes back from its channel choice, with playback
// suspended around the change and every sounding note turned off first.
std::shared_ptr<OptionRowsScreen> MakeRemapOutChannelsScreen();
// The choice of one channel (0..15) into `channel`, written when the screen goes off.
std::shared_ptr<OptionRowsScreen> MakeSelectRemappedMidiChannelScreen(std::shared_ptr<int> channel, std::string title);
// Writes the remap table entry with playback suspended, after all notes off.
void RemapOutputChannel(int songChannel, int outputChannel);
