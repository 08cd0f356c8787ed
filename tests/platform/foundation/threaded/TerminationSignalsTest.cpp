// Ctrl+C, SIGTERM and SIGHUP end the program through its run loop, once; a
// second signal while it ends is left to the system's default; a main thread
// held up in a call that waits on another process is cut loose.

#include "platform/foundation/TerminationSignals.h"

#include "platform/foundation/RunLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <unistd.h>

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

// The main thread waits in a read nothing but the cut-off answers, as it
// would in an X call for a display that stopped answering.
TEST(TerminationSignalsTest, AnEndingHeldUpInACallThatWaitsIsCutLoose)
{
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    std::thread::id cutOn;
    fnd::SetHeldUpEndingHandler([&] {
        cutOn = std::this_thread::get_id();
        const char byte = 1;
        ASSERT_EQ(write(held[1], &byte, 1), 1);
    });
    int calls = 0;
    fnd::HandleTerminationSignals([&] { ++calls; });
    ASSERT_EQ(raise(SIGTERM), 0);
    char byte = 0;
    EXPECT_EQ(read(held[0], &byte, 1), 1) << "the call returns";
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return calls > 0; }, 2)) << "and the signal ends the program";
    fnd::SetHeldUpEndingHandler({});
    EXPECT_NE(cutOn, std::this_thread::get_id()) << "cut from outside the thread that waits";
    close(held[0]);
    close(held[1]);
}

} // namespace
