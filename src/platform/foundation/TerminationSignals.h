#pragma once
// Ends the program the orderly way when the terminal's Ctrl+C (SIGINT), a
// logout or `kill` (SIGTERM) or a closed terminal (SIGHUP) asks for it: the
// call runs on the main run loop, so it may save and tear down as a closed
// window would. A second signal while that runs ends the process at once.
//
// The main thread may be held in a call that waits on another process (an X
// call for a display that stopped answering), where neither the signal nor
// the ending it starts gets through. A handler the layer making such calls
// sets cuts what they wait on, so that they return, failing, and the program
// ends, saving what it saves.

#include <functional>

namespace fnd {

// Installs the handlers; `onSignal` runs once, on the main loop's thread.
void HandleTerminationSignals(std::function<void()> onSignal);

// How long after a signal the program may take to end before the calls it
// waits in are cut: far longer than an ending that is not held up takes to
// reach its saves, well within the two seconds a desktop gives a program.
inline constexpr double kHeldUpEndingSeconds = 0.5;
// `cutOff` runs on a thread of its own kHeldUpEndingSeconds after a signal
// unless the program has ended by then; one handler, an empty one takes it away.
void SetHeldUpEndingHandler(std::function<void()> cutOff);

} // namespace fnd
