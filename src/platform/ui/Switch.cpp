/*
 * Turns a touch that ends inside the control into a flip of the on state followed by a
 * value-changed event, and draws the switch from that state. The fill follows the state at once
 * while the thumb follows the tweened value, so the two can differ during an animation.
 */
#include "platform/ui/Switch.h"

#include "platform/graphics/Context.h"

namespace ui {

Switch::Switch(gfx::Rect frame) : Control({frame.origin, kSize}) { setOpaque(false); }

void Switch::setOn(bool on, bool animated)
{
    if (on == mOn) return;
    mOn = on;
    mThumb.set(on ? 1.0f : 0.0f, animated, [this] { setNeedsDisplay(); });
}

void Switch::setOnTintColor(std::optional<gfx::Color> c) { setDrawn(mOnTint, c); }

void Switch::setThumbTintColor(std::optional<gfx::Color> c) { setDrawn(mThumbTint, c); }

void Switch::endTracking(const Touch* touch, const Event* event)
{
    if (!touch || !pointCountsInside(touch->locationInView(this))) return;
    setOn(!mOn, true);
    sendActionsForControlEvents(ControlEventValueChanged, event);
}

void Switch::drawRect(gfx::Context& cx, gfx::Rect)
{
    gfx::Rect b{0, 0, kSize.width, kSize.height};
    b = b.offsetBy(bounds().x(), bounds().y());
    float r = b.height() / 2;
    cx.beginPath();
    cx.addRoundedRect(b.insetBy(0.5f, 0.5f), r);
    if (mOn) {
        cx.setFillColor(mOnTint ? *mOnTint : gfx::Color::rgb255(76, 217, 100));
        cx.fillPath();
    } else {
        cx.setFillColor(gfx::Color::white(0.9f));
        cx.fillPath();
    }
    float travel = b.width() - 2 * r;
    // At 51 by 31 points r is 15.5 and travel 20, so the 27 point thumb has its left edge between
    // 2 and 22.
    gfx::Rect thumb{b.x() + 2 + travel * mThumb.shown(), b.y() + 2, 2 * r - 4, 2 * r - 4};
    cx.setFillColor(gfx::Color::white(0, 0.2f));
    cx.fillEllipseInRect(thumb.offsetBy(0, 1));
    cx.setFillColor(mThumbTint ? *mThumbTint : gfx::Color::white());
    cx.fillEllipseInRect(thumb);
    if (!isEnabled()) DrawDisabledVeil(cx, b);
}

} // namespace ui
