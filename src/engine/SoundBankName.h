#pragma once
// Whether a file is a sound bank (a RIFF form "DLS " or "sfbk") and the name
// the bank gives itself (the INAM chunk of its INFO list).

#include <cstdint>

// 1 when a name was read into `name` (always terminated); `isBank` is 1 for
// a DLS or SoundFont 2 file, whether or not it names itself.
int ReadSoundBankName(const char* path, char* name, int32_t nameSize, uint8_t* isBank);
