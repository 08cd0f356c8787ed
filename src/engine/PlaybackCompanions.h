#pragma once
// The per-tick companions of the sequencer pass: loop rewind, the tempo and
// signature walkers, controller chase after a locate, the metronome click and
// MIDI clock.

#include <cstdint>

struct SongSlot;
struct EventCell;

void RewindLoop();
void WalkTempoList();
void WalkSignatureList();

constexpr int32_t kMaxEffectiveTempo = 99999; // BPM x 100
constexpr int32_t kMinEffectiveTempo = 1;
// The tempo (BPM x 100) with the tempo change applied and held to
// kMinEffectiveTempo..kMaxEffectiveTempo: the one rule of the walker, the
// locate, the loop rewind and the tempo picker.
int32_t EffectiveTempo(int32_t tempo, int32_t percent);
// Applies the tempo change to `tempo`, sets `rate` and returns the tempo.
int32_t ApplyTempoChangePercent(int32_t tempo);

void ChaseControllers(int32_t tick, SongSlot* slot);
void FlushChasedControllers();

void ClickTick();
void EndClickNote();

void MidiClockStep(); // before a tick: one F8 on every 8th tick from 3072
void SendSongPositionPointer(int32_t tick, int32_t extraSixteenths);
void SendMIDIClockStartContinue(int32_t tick);
void SendMIDIClockStop();
void ApplyPendingLocateWithClock(bool busy, bool busy2);
