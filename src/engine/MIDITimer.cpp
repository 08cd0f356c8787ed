#include "engine/MIDITimer.h"

#include "engine/Sequencer.h"

#include <atomic>

namespace {

CMyMACHThreadMIDITimer* gMIDITimer = nullptr;
// Read by the request functions on other threads to decide whether the
// sequencer thread will serve them.
std::atomic<uint8_t> gMIDITimerRunning{0};

constexpr int32_t kMIDITimerPriority = 63;

} // namespace

CMyMACHThreadMIDITimer::CMyMACHThreadMIDITimer(int32_t periodMs, bool fixedPriority)
    : CMyNewMACHThreadTimer(periodMs, fixedPriority)
{
}

CMyMACHThreadMIDITimer::~CMyMACHThreadMIDITimer()
{
    // Stop while Tick is still this class's: the base destructor would stop
    // a thread that can no longer call it.
    Stop();
}

void CMyMACHThreadMIDITimer::Tick() { SequencerTick(); }

int StartMIDITimer()
{
    if (gMIDITimer) return 0;
    auto* timer = new CMyMACHThreadMIDITimer(kDefaultMIDITimerPeriodMs, true);
    timer->Thread().SetPriority(kMIDITimerPriority);
    if (!timer->Start()) {
        delete timer;
        return 1;
    }
    gMIDITimer = timer;
    gMIDITimerRunning.store(1, std::memory_order_release);
    return 0;
}

void StopMIDITimer()
{
    if (gMIDITimer) {
        gMIDITimer->Stop();
        delete gMIDITimer;
    }
    gMIDITimer = nullptr;
    gMIDITimerRunning.store(0, std::memory_order_release);
}

bool IsMIDITimerRunning() { return gMIDITimerRunning.load(std::memory_order_acquire) != 0; }

void SetMIDITimerPeriod(int32_t ms)
{
    if (gMIDITimer) gMIDITimer->SetPeriod(ms);
}

int32_t GetMIDITimerPeriod() { return gMIDITimer ? gMIDITimer->GetPeriod() : 0; }

CMyMACHThreadMIDITimer* GetMIDITimer() { return gMIDITimer; }
