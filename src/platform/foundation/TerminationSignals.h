#pragma once
// Ends the program the orderly way when the terminal's Ctrl+C (SIGINT), a
// logout or `kill` (SIGTERM) or a closed terminal (SIGHUP) asks for it: the
// call runs on the main run loop, so it may save and tear down as a closed
// window would. A second signal while that runs ends the process at once.

#include <functional>

namespace fnd {

// Installs the handlers; `onSignal` runs once, on the main loop's thread.
void HandleTerminationSignals(std::function<void()> onSignal);

} // namespace fnd
