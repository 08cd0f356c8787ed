/*
 * Counts the cores in the affinity mask; if that fails, hardware_concurrency() answers, whose
 * possible 0 becomes 1.
 */
#include "platform/foundation/Processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace fnd {

int UsableCores()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0) return std::max(1, CPU_COUNT(&mask));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace fnd
