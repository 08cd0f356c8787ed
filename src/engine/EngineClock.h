#pragma once
// The engine's view of time: milliseconds since process start for the
// sequencer's pass clock and the screens, and the sleeps of the request
// handshake. All of it reads fnd::Clock, so a test's virtual clock drives the
// sequencer too (a sleep then advances the virtual clock instead of waiting).

#include "platform/foundation/Clock.h"

#include <cstdint>

// Milliseconds since process start (truncated), 32 and 64 bits wide. The
// 32-bit value wraps after about 49 days: compare it with fnd::MsReached.
uint32_t GetMilliseconds();
uint64_t GetMilliseconds64();
uint32_t GetTimerMilliseconds();
uint64_t GetNanoseconds64();

void SleepMilliseconds(uint32_t ms);

// Physical processor cores (not hardware threads); 0 when they cannot be read.
uint32_t GetPhysicalCPUCount();
