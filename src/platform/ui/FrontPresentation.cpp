/*
 * Finds the end of a window's chain of presented controllers and presents onto it from a main-loop
 * turn observer, which stays registered until no controller in that chain is coming or going.
 */
#include "platform/ui/FrontPresentation.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

bool InTransition(Window& window)
{
    for (auto c = window.rootViewController(); c; c = c->presentedViewController())
        if (c->isBeingPresented() || c->isBeingDismissed()) return true;
    return false;
}

} // namespace

std::shared_ptr<ViewController> FrontController(Window* window)
{
    if (!window) return nullptr;
    auto c = window->rootViewController();
    while (c && c->presentedViewController() && !c->presentedViewController()->isBeingDismissed())
        c = c->presentedViewController();
    return c;
}

void PresentInFront(std::shared_ptr<ViewController> vc, std::function<void()> notShown)
{
    // The id is known only after addTurnObserver returns, yet the closure needs it to remove
    // itself, so both share it.
    auto observer = std::make_shared<fnd::RunLoop::SourceId>();
    // A transition ends on a turn of the loop (its animation's last frame), so each turn's end is looked at.
    *observer = fnd::RunLoop::main().addTurnObserver([observer, vc = std::move(vc), notShown = std::move(notShown)] {
        Window* window = Application::shared().keyWindow();
        if (window && InTransition(*window)) return;
        fnd::RunLoop::main().removeTurnObserver(*observer);
        auto front = FrontController(window);
        // Without a key window front is null; notShown also runs when the front controller's
        // presentViewController returns false.
        if ((!front || !front->presentViewController(vc, true)) && notShown) notShown();
    });
}

} // namespace ui
