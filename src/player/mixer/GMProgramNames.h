#pragma once
// The names the mixer shows for a channel's program: General MIDI short
// program names, their families of eight, and the drum kits.

#include <string>

extern const char* const gGMProgramShortNames[128];
extern const char* const gGMProgramFamilyNames[16];
extern const char* const gGMDrumKitNames[10];

// What a channel with this program shows: on a drum channel the kit name,
// or "Program N" (one-based) for a program that is no kit. Values outside
// 0..127 (a damaged cell) are held to that range.
std::string ProgramDisplayName(int program, bool drumChannel);
