#pragma once
// The karaoke events the sequencer recognises while it plays: they move the
// lyrics display and are not all sent.

#include <cstdint>

struct EventCell;

// Controller 31 on channel 1: a character position in the current line.
bool IsLyricSyncController(uint8_t status, uint8_t controller);
// A SysEx stored in cells that starts F0 00 20 24 00 (type byte follows).
bool IsKaraokeSysEx(const EventCell* sysex);
// Its type byte (1 chord, 4-7 lyric line, 8 timing mark of a waiting line).
uint8_t KaraokeSysExType(const EventCell* sysex);

constexpr uint8_t kKaraokeSysExWaitMark = 8;
