#pragma once
// An on/off switch; a tap flips it and sends a value change. Animated, the
// thumb slides across.

#include "platform/ui/Control.h"
#include "platform/ui/TweenedValue.h"

namespace ui {

class Switch : public Control {
public:
    explicit Switch(gfx::Rect frame = {});
    std::string className() const override { return "Switch"; }

    bool isOn() const { return mOn; }
    void setOn(bool on, bool animated = false);
    std::optional<gfx::Color> onTintColor() const { return mOnTint; }
    void setOnTintColor(std::optional<gfx::Color> c);
    void setThumbTintColor(std::optional<gfx::Color> c);

    static constexpr gfx::Size kSize{51, 31};
    gfx::Size sizeThatFits(gfx::Size) const override { return kSize; }
    void endTracking(const Touch* touch, const Event* event) override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    bool mOn = false;
    TweenedValue mThumb;  // 0 off .. 1 on, as shown
    std::optional<gfx::Color> mOnTint, mThumbTint;
};

} // namespace ui
