#pragma once
// The sequencer's timer thread and the global functions through which the
// engine starts, stops and re-times it (all called on the main thread).

#include "engine/TimerThread.h"

#include <cstdint>

class CMyMACHThreadMIDITimer final : public CMyNewMACHThreadTimer {
public:
    CMyMACHThreadMIDITimer(int32_t periodMs, bool fixedPriority);
    ~CMyMACHThreadMIDITimer() override;
    void Tick() override; // one SequencerTick
};

constexpr int32_t kDefaultMIDITimerPeriodMs = 2;

int StartMIDITimer();
void StopMIDITimer();
bool IsMIDITimerRunning();
void SetMIDITimerPeriod(int32_t ms);
int32_t GetMIDITimerPeriod();
// The running timer (nullptr when none), for tests and benchmarks that look
// at its thread.
CMyMACHThreadMIDITimer* GetMIDITimer();
