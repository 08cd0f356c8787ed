// Ctrl+C, SIGTERM and SIGHUP end the program through its run loop, once; a
// second signal while it ends is left to the system's default.

#include "platform/foundation/TerminationSignals.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(TerminationSignalsTest, ASignalEndsTheProgramOnTheMainLoop)
{
    int calls = 0;
    bool onMain = false;
    fnd::HandleTerminationSignals([&] {
        ++calls;
        onMain = fnd::RunLoop::isMainThread();
    });
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_EQ(calls, 0) << "nothing runs inside the signal handler";
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return calls > 0; }, 2));
    EXPECT_TRUE(onMain);
    struct sigaction now {};
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        ASSERT_EQ(sigaction(s, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << "a second signal ends the process at once";
    }
    fnd::RunLoop::main().runOnce(0);
    EXPECT_EQ(calls, 1);
}

} // namespace
