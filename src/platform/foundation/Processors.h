#pragma once
// How many cores this process may run on: its affinity mask (taskset, a container's
// cpuset), not the machine's count, so that work shared out over cores is not spread
// over cores the process never gets.

namespace fnd {

// At least 1.
int UsableCores();

} // namespace fnd
