#pragma once
// The virtual clock installed for one test: fnd::Clock reads it, and the run
// loop's runFor() moves it from deadline to deadline without sleeping.

#include "platform/foundation/Clock.h"

#include <cstdint>

namespace fndtest {

class VirtualTime {
public:
    VirtualTime();
    ~VirtualTime();
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    int64_t nowMs() const { return mClock.nowNs() / 1'000'000; }
    // Runs the main run loop for `ms` of virtual time: everything due fires, in order.
    void runMs(int64_t ms);
    // Moves the clock without running anything (for code that only reads the time).
    void advanceMs(int64_t ms) { mClock.advanceMs(ms); }
    fnd::VirtualClock& clock() { return mClock; }

private:
    fnd::VirtualClock mClock;
};

} // namespace fndtest
