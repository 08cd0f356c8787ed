#pragma once
// What stands in front of a window: the controller the user sees and
// answers, at the end of the chain of presentations from its root. Something
// presented while a controller of that chain is still coming or going would
// land on one that is leaving (and be left behind with it, where nothing can
// answer it), so a presentation that nobody's tap asked for (a program that
// ended, a failure told later) waits until the window is still.

#include <functional>
#include <memory>

namespace ui {

class ViewController;
class Window;

// The last controller of the chain that is not being dismissed; null without a window.
std::shared_ptr<ViewController> FrontController(Window* window);

// Presents `vc` (animated) over the key window's front controller, at the end
// of this turn of the main loop or, while a controller there is being
// presented or dismissed, once none is. `notShown` runs instead where there
// is no window to present it in.
void PresentInFront(std::shared_ptr<ViewController> vc, std::function<void()> notShown = {});

} // namespace ui
