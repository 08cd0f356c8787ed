#pragma once
// Waiting for the work already handed to the main loop, without waiting for a time.

#include "platform/foundation/RunLoop.h"

namespace fndtest {

// Runs the main loop until everything posted to it so far has run (it runs
// its posts in order, so a post made now runs after them); whether it did
// within `seconds`, a busy machine's time at most.
inline bool RunPostedSoFar(double seconds = 10)
{
    bool ran = false;
    fnd::RunLoop::main().post([&ran] { ran = true; });
    return fnd::RunLoop::main().runUntil([&ran] { return ran; }, seconds);
}

} // namespace fndtest
