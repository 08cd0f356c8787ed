// The cores work is shared out over: those the process may run on (taskset, a cpuset),
// not the machine's.
#include "platform/foundation/Processors.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace {

TEST(UsableCores, FollowTheAffinityMask)
{
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(fnd::UsableCores(), CPU_COUNT(&before));

    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int onOne = fnd::UsableCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(onOne, 1);
}

}  // namespace
