#pragma once
// Remote control by MIDI input. "Configure": the user picks one of the
// eleven commands and sends a message from a MIDI controller, which becomes
// that command's message in the learn table; while the screen is the visible
// one, every incoming message comes here instead of acting. "MIDI Input
// Program Change": whether a program change (or Song Select) chooses a song
// of the open playlist, and on which channel.

#include "settings/OptionRowsScreen.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>

std::shared_ptr<OptionRowsScreen> MakeMidiInputRoutingsScreen();
std::shared_ptr<OptionRowsScreen> MakeMidiInputProgramChangeScreen();

// The command of a row of "Configure" and back (any value above 10 gives 0).
int RemoteCommandOfRow(int row);
int RowOfRemoteCommand(int command);
// The text of a channel message; nothing for any other status.
std::optional<std::string> MIDIMessageToString(uint8_t status, uint8_t byte1, uint8_t byte2);

// The messages seen while learning: message type, channel, data byte 1.
using MIDIItemForSet = std::tuple<uint8_t, uint8_t, uint8_t>;
// True when the items look like a controller sending every message on all 16
// channels (the set is then to be emptied).
bool LooksLikeAllChannelsSending(const std::set<MIDIItemForSet>& items);
