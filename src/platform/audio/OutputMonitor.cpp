#include "platform/audio/AudioOutput.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace audio {
namespace {
std::atomic<MonitorFunction> gMonitor{nullptr};
std::atomic<void*> gMonitorUser{nullptr};
}  // namespace

void SetOutputMonitor(MonitorFunction monitor, void* user)
{
    // The user pointer is published before the function that reads it.
    gMonitorUser.store(user, std::memory_order_relaxed);
    gMonitor.store(monitor, std::memory_order_release);
}

void detail::NotifyOutputMonitor(const float* interleaved, int frames, int channels)
{
    if (MonitorFunction monitor = gMonitor.load(std::memory_order_acquire)) {
        monitor(gMonitorUser.load(std::memory_order_relaxed), interleaved, frames, channels);
    }
}

std::unique_ptr<Output> MakeDefaultOutput()
{
    const char* choice = std::getenv("ORV_AUDIO_OUTPUT");
    if (choice && std::strcmp(choice, "null") == 0) return MakeNullOutput();
    return MakeSdlOutput();
}

}  // namespace audio
