/*
 * Follows a single finger from touch-down to its end or cancellation and turns its path into
 * control events. mTouch holds that finger, so others are ignored until it is released, and
 * mTrackingInside says whether it is over the swatch, which decides if the frame is drawn.
 */
#include "settings/colorpicker/ZelSourceColorView.h"

#include "platform/graphics/Context.h"
#include "platform/ui/Touch.h"

const ui::Touch* ZelSourceColorView::tracked(const ui::TouchSet& touches) const
{
    for (auto& t : touches)
        if (t.get() == mTouch) return t.get();
    return nullptr;
}

void ZelSourceColorView::touchesBegan(const ui::TouchSet& touches, const ui::Event* event)
{
    if (!isEnabled() || mTouch || touches.empty()) return;
    mTouch = touches.front().get();
    setTrackingInside(true);
    sendActionsForControlEvents(ui::ControlEventTouchDown, event);
}

void ZelSourceColorView::touchesMoved(const ui::TouchSet& touches, const ui::Event* event)
{
    const ui::Touch* t = tracked(touches);
    if (!t) return;
    const bool was = mTrackingInside;
    const bool inside = bounds().contains(t->locationInView(this));
    // The old and the new place together pick the event: inside then outside is a drag exit,
    // outside then inside a drag enter.
    unsigned ev = was ? (inside ? ui::ControlEventTouchDragInside : ui::ControlEventTouchDragExit)
                      : (inside ? ui::ControlEventTouchDragEnter : ui::ControlEventTouchDragOutside);
    setTrackingInside(inside);
    sendActionsForControlEvents(ev, event);
}

void ZelSourceColorView::touchesEnded(const ui::TouchSet& touches, const ui::Event* event)
{
    const ui::Touch* t = tracked(touches);
    if (!t) return;
    const bool inside = bounds().contains(t->locationInView(this));
    // Released before the event goes out, so that a handler finds the control idle.
    mTouch = nullptr;
    setTrackingInside(false);
    sendActionsForControlEvents(inside ? ui::ControlEventTouchUpInside : ui::ControlEventTouchUpOutside, event);
}

void ZelSourceColorView::touchesCancelled(const ui::TouchSet& touches, const ui::Event* event)
{
    if (!tracked(touches)) return;
    mTouch = nullptr;
    setTrackingInside(false);
    sendActionsForControlEvents(ui::ControlEventTouchCancel, event);
}

void ZelSourceColorView::drawRect(gfx::Context& cx, gfx::Rect dirty)
{
    Control::drawRect(cx, dirty);
    if (!isEnabled() || !mTrackingInside) return;
    // The white line covers 0 to 2 points from the edge and the black one 1 to 3, which leaves 1
    // point of white around 2 of black.
    cx.setLineWidth(2);
    cx.setStrokeColor(gfx::Color::white());
    cx.strokeRect(bounds().insetBy(1, 1));
    cx.setStrokeColor(gfx::Color::black());
    cx.strokeRect(bounds().insetBy(2, 2));
}
