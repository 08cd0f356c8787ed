#include "support/foundation/VirtualTime.h"

#include "platform/foundation/RunLoop.h"

namespace fndtest {

// Starts well away from zero so that code subtracting a period from "now" stays positive.
VirtualTime::VirtualTime() : mClock(1'000'000'000'000)
{
    fnd::Clock::install(&mClock);
}

VirtualTime::~VirtualTime()
{
    fnd::Clock::install(nullptr);
}

void VirtualTime::runMs(int64_t ms)
{
    fnd::RunLoop::main().runForMs(ms);
}

} // namespace fndtest
