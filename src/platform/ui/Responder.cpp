/*
 * Default behaviour of the responder chain: a touch or middle click travels through
 * nextResponder() until an override keeps it or the chain ends, while first-responder changes go
 * through the window, which holds the current one.
 */
#include "platform/ui/Responder.h"

#include "platform/ui/Window.h"

namespace ui {

void Responder::touchesBegan(const TouchSet& t, const Event* e)
{
    if (auto* n = nextResponder()) n->touchesBegan(t, e);
}
void Responder::touchesMoved(const TouchSet& t, const Event* e)
{
    if (auto* n = nextResponder()) n->touchesMoved(t, e);
}
void Responder::touchesEnded(const TouchSet& t, const Event* e)
{
    if (auto* n = nextResponder()) n->touchesEnded(t, e);
}
void Responder::touchesCancelled(const TouchSet& t, const Event* e)
{
    if (auto* n = nextResponder()) n->touchesCancelled(t, e);
}

bool Responder::middleClicked(gfx::Point location)
{
    auto* n = nextResponder();
    return n && n->middleClicked(location);
}

bool Responder::becomeFirstResponder()
{
    Window* w = responderWindow();
    if (!w || !canBecomeFirstResponder()) return false;
    return w->makeFirstResponder(this);
}

bool Responder::resignFirstResponder()
{
    Window* w = responderWindow();
    // Not being first already counts as success; canResignFirstResponder() is asked only when
    // there is something to give up.
    if (!w || w->firstResponder() != this) return true;
    if (!canResignFirstResponder()) return false;
    return w->makeFirstResponder(nullptr);
}

bool Responder::isFirstResponder() const
{
    Window* w = responderWindow();
    return w && w->firstResponder() == this;
}

} // namespace ui
