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

// Taken on first use, which the initialiser below makes happen during static
// initialisation: "process start" is before main(), and a clock read from
// another file's static initialiser can never see it change afterwards.
int64_t ProcessStartNs()
{
    static const int64_t start = MonotonicNs();
    return start;
}
[[maybe_unused]] const int64_t gProcessStartTaken = ProcessStartNs();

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
    return MonotonicNs() - ProcessStartNs();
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
