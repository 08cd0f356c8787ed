/*
 * Turns the touches of one finger into highlighting, tracking hooks and control events, and calls
 * the registered actions whose event mask matches. A touch is adopted in touchesBegan and followed
 * by its address until it ends or is cancelled; other touches are ignored meanwhile. The tracking
 * hooks and the events are separate paths, so a subclass that stops tracking still has its events
 * sent. State setters report a change only when the value really differs.
 */
#include "platform/ui/Control.h"

#include "platform/graphics/Context.h"

#include <algorithm>

namespace ui {

// Destination-in keeps what is already there times the source's alpha, so this must run after the
// control has drawn: a pixel at alpha 0.8 ends at 0.4.
void DrawDisabledVeil(gfx::Context& cx, const gfx::Rect& r)
{
    cx.setBlendMode(gfx::BlendMode::DestinationIn);
    cx.setFillColor(gfx::Color::white(1, 0.5f));
    cx.fillRect(r);
    cx.setBlendMode(gfx::BlendMode::Normal);
}

void Control::addTarget(const void* target, Action action, unsigned events)
{
    if (!action || events == 0) return;
    mTargets.push_back({target, std::move(action), events});
}

void Control::removeTarget(const void* target, unsigned events)
{
    // Events are cleared bit by bit, and a registration goes only once none remain: one for touch
    // down and touch up inside, removed for the latter, still answers touch down.
    for (auto& r : mTargets)
        if (!target || r.target == target) r.events &= ~events;
    mTargets.erase(std::remove_if(mTargets.begin(), mTargets.end(), [](auto& r) { return r.events == 0; }),
                   mTargets.end());
}

unsigned Control::allControlEvents() const
{
    unsigned all = 0;
    for (auto& r : mTargets) all |= r.events;
    return all;
}

void Control::sendActionsForControlEvents(unsigned events, const Event* event)
{
    // An action may release the control; this reference holds it until the loop is done. It needs
    // a control owned by a shared_ptr.
    auto keep = shared_from_this();
    // An action may add or remove registrations: call a copy.
    auto regs = mTargets;
    for (auto& r : regs)
        if (r.events & events) r.action(*this, event);
}

void Control::setEnabled(bool on)
{
    if (on == mEnabled) return;
    mEnabled = on;
    stateDidChange();
}
void Control::setSelected(bool on)
{
    if (on == mSelected) return;
    mSelected = on;
    stateDidChange();
}
void Control::setHighlighted(bool on)
{
    if (on == mHighlighted) return;
    mHighlighted = on;
    stateDidChange();
}

unsigned Control::state() const
{
    unsigned s = ControlStateNormal;
    if (mHighlighted) s |= ControlStateHighlighted;
    if (!mEnabled) s |= ControlStateDisabled;
    if (mSelected) s |= ControlStateSelected;
    return s;
}

std::shared_ptr<View> Control::hitTest(gfx::Point p, const Event* event)
{
    // A disabled control takes the touch and does nothing with it, as on the platform.
    return View::hitTest(p, event);
}

bool Control::pointCountsInside(gfx::Point p) const
{
    // A negative inset grows the rectangle: a 100 by 40 button counts x from -70 to 170 and y from
    // -70 to 110.
    return bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(p);
}

bool Control::beginTracking(const Touch&, const Event*) { return true; }
bool Control::continueTracking(const Touch&, const Event*) { return true; }
void Control::endTracking(const Touch*, const Event*) {}
void Control::cancelTracking(const Event*) {}

void Control::touchesBegan(const TouchSet& touches, const Event* event)
{
    if (!mEnabled || mTrackedTouch || touches.empty()) return;
    const Touch& t = *touches.front();
    mTrackedTouch = &t;
    mTouchInside = true;
    setHighlighted(true);
    // A false return ends only the hooks. The touch stays adopted, so drag and release events
    // still follow.
    mTracking = beginTracking(t, event);
    sendActionsForControlEvents(t.tapCount() > 1 ? (ControlEventTouchDown | ControlEventTouchDownRepeat)
                                                 : ControlEventTouchDown,
                                event);
}

void Control::touchesMoved(const TouchSet& touches, const Event* event)
{
    for (auto& t : touches) {
        if (t.get() != mTrackedTouch) continue;
        bool wasInside = mTouchInside;
        mTouchInside = pointCountsInside(t->locationInView(this));
        setHighlighted(mTouchInside);
        if (mTracking) mTracking = continueTracking(*t, event);
        unsigned ev = mTouchInside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
        // Crossing the edge adds to the drag event in the same send, so an action registered for
        // both bits runs once.
        if (wasInside != mTouchInside) ev |= mTouchInside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
        sendActionsForControlEvents(ev, event);
    }
}

void Control::touchesEnded(const TouchSet& touches, const Event* event)
{
    for (auto& t : touches) {
        if (t.get() != mTrackedTouch) continue;
        mTouchInside = pointCountsInside(t->locationInView(this));
        if (mTracking) endTracking(t.get(), event);
        mTracking = false;
        // Tracking is cleared before the actions run, while the inside flag keeps its final value
        // until they have returned.
        mTrackedTouch = nullptr;
        setHighlighted(false);
        sendActionsForControlEvents(mTouchInside ? ControlEventTouchUpInside : ControlEventTouchUpOutside, event);
        mTouchInside = false;
    }
}

void Control::touchesCancelled(const TouchSet& touches, const Event* event)
{
    for (auto& t : touches) {
        if (t.get() != mTrackedTouch) continue;
        if (mTracking) cancelTracking(event);
        mTracking = false;
        mTrackedTouch = nullptr;
        mTouchInside = false;
        setHighlighted(false);
        sendActionsForControlEvents(ControlEventTouchCancel, event);
    }
}

} // namespace ui
