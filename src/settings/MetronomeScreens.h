#pragma once
// The metronome screens: when the click plays ("Metronome"), its bar and beat
// notes, its velocity, where it is sent, and the MIDI destination and channel
// of a click that goes to MIDI. The engine makes the click from these
// settings on its next beat.

#include "settings/OptionRowsScreen.h"

#include <memory>

inline constexpr int kFirstClickNote = 35;  // the General MIDI percussion notes 35..81
inline constexpr int kClickNotes = 47;
// How long a note tapped on "Bar Sound" or "Beat Sound" sounds while stopped.
inline constexpr double kClickAuditionSeconds = 0.030;

std::shared_ptr<OptionRowsScreen> MakeMetronomeScreen();
// NO the bar sound, YES the beat sound.
std::shared_ptr<OptionRowsScreen> MakeClickNoteScreen(bool isBeatType);
std::shared_ptr<OptionRowsScreen> MakeClickVelocityScreen();
std::shared_ptr<OptionRowsScreen> MakeClickOutputTypeScreen();
std::shared_ptr<OptionRowsScreen> MakeSelectMidiClickOutputScreen();
std::shared_ptr<OptionRowsScreen> MakeClickChannelScreen();

// Whether the click goes to MIDI: the CoreMIDI rows of "Click Output" apply.
bool ShouldCoreMidiStuffBeEnabled();
// The velocity of a row of "Click Velocity" (127, 122, ... 77).
inline constexpr int ClickVelocityOfRow(int row) { return 127 - 5 * row; }
