#pragma once

#include "songmodel/EventCell.h"

#include <cstdint>

// Ticks to bars, beats and milliseconds over slot 0's active signature list and
// tempo list. Bar 1, beat 1 is tick 3072; the lead-in gives bars 0 and below.

// The text (when given) is 13 characters, not terminated: bar, beat, tick in beat.
int TickToBarBeatTick(char* text, int32_t tick, int* numerator, int* denominator);
int BarOfTick(int32_t tick, int* numerator, int* denominator);
int32_t TickOfBar(int bar);
int32_t BarLengthAt(int32_t tick);
int32_t BarLengthOfCell(const EventCell* signature);
// 768 / denominator. A denominator outside 1..32 (only a damaged list holds
// one) counts as 32, a numerator of 0 as 1, so no caller divides by zero.
int32_t BeatLengthOfCell(const EventCell* signature);
int32_t NumeratorOfCell(const EventCell* signature);
int32_t BarStartTick(int32_t tick);
int32_t NextBarStartTick(int32_t tick);
// The song's time at a tick, at the player's tempo change, from bar 1: the
// signed form is negative in the lead-in (a count-in plays there), the
// other holds it at 0.
int64_t TickToSignedMilliseconds(int32_t tick);
uint32_t TickToMilliseconds(int32_t tick);
// The last tick from bar 1 on whose time is not after `ms`; a time on a
// bar's start is that bar's tick (or one after it, never one before).
int32_t MillisecondsToTick(double ms);
