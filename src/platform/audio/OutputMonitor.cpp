#include "platform/audio/AudioOutput.h"

#include "platform/foundation/SenderGate.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace audio {
namespace {

// The function and its user pointer are published as one pair, so a pull
// never calls one monitor with another's pointer.
struct Monitor {
    MonitorFunction function;
    void* user;
};

std::atomic<const Monitor*> gMonitor{nullptr};
fnd::SenderGate gPulls;
std::mutex gReplacing;  // one drain at a time

}  // namespace

void SetOutputMonitor(MonitorFunction monitor, void* user)
{
    const Monitor* next = monitor ? new Monitor{monitor, user} : nullptr;
    std::lock_guard lock(gReplacing);
    const Monitor* old = gMonitor.exchange(next);
    if (!old) return;
    gPulls.drain();
    delete old;
}

void detail::NotifyOutputMonitor(const float* interleaved, int frames, int channels)
{
    if (!gMonitor.load(std::memory_order_relaxed)) return;  // no tap: no counting in either
    const unsigned slot = gPulls.enter();
    if (const Monitor* monitor = gMonitor.load()) monitor->function(monitor->user, interleaved, frames, channels);
    gPulls.leave(slot);
}

std::unique_ptr<Output> MakeDefaultOutput()
{
    const char* choice = std::getenv("ORV_AUDIO_OUTPUT");
    if (choice && std::strcmp(choice, "null") == 0) return MakeNullOutput();
    return MakeSdlOutput();
}

}  // namespace audio
