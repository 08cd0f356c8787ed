#include "platform/foundation/Clock.h"

#include <ctime>

namespace fnd {
namespace {

int64_t MonotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// Taken during static initialisation, so "process start" is before main().
const int64_t gProcessStartNs = MonotonicNs();
std::atomic<VirtualClock*> gVirtualClock{nullptr};

} // namespace

void VirtualClock::advanceTo(int64_t ns)
{
    int64_t current = mNowNs.load(std::memory_order_acquire);
    while (current < ns && !mNowNs.compare_exchange_weak(current, ns, std::memory_order_acq_rel)) {
    }
}

int64_t Clock::realNowNs()
{
    return MonotonicNs() - gProcessStartNs;
}

int64_t Clock::nowNs()
{
    if (VirtualClock* clock = gVirtualClock.load(std::memory_order_acquire))
        return clock->nowNs();
    return realNowNs();
}

void Clock::install(VirtualClock* clock)
{
    gVirtualClock.store(clock, std::memory_order_release);
}

VirtualClock* Clock::installedVirtualClock()
{
    return gVirtualClock.load(std::memory_order_acquire);
}

} // namespace fnd
