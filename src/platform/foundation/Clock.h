#pragma once
// One clock for everything that reads time: monotonic, counted from process
// start in 64-bit nanoseconds so that it never wraps while a program runs.
// Tests install a VirtualClock so that time moves only when they say so.

#include <atomic>
#include <cstdint>

namespace fnd {

class VirtualClock {
public:
    explicit VirtualClock(int64_t startNs = 0) : mNowNs(startNs) {}
    int64_t nowNs() const { return mNowNs.load(std::memory_order_acquire); }
    void advanceNs(int64_t ns) { mNowNs.fetch_add(ns, std::memory_order_acq_rel); }
    void advanceMs(int64_t ms) { advanceNs(ms * 1'000'000); }
    // Never moves backwards: a monotonic clock does not either.
    void advanceTo(int64_t ns);

private:
    std::atomic<int64_t> mNowNs;
};

class Clock {
public:
    static int64_t nowNs();
    static int64_t nowMs() { return nowNs() / 1'000'000; }
    static double nowSeconds() { return static_cast<double>(nowNs()) / 1e9; }

    // The real monotonic clock, whatever is installed.
    static int64_t realNowNs();

    // nullptr puts the real clock back. The virtual clock must outlive its use.
    static void install(VirtualClock* clock);
    static VirtualClock* installedVirtualClock();
};

// For code that keeps 32-bit millisecond stamps: true when `now` has reached
// `deadline`, correct across the wrap of the counter.
constexpr bool MsReached(uint32_t now, uint32_t deadline)
{
    return static_cast<int32_t>(now - deadline) >= 0;
}

// Milliseconds from `earlier` to `later` on a 32-bit counter, across its wrap.
constexpr int32_t MsBetween(uint32_t earlier, uint32_t later)
{
    return static_cast<int32_t>(later - earlier);
}

} // namespace fnd
