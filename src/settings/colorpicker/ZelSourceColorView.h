#pragma once
// The swatch of the colour the picker started with: a control whose touch
// counts as inside only within its bounds (no slop), framed while the finger
// is on it, so that letting go off the swatch does not take the colour back.

#include "platform/ui/Control.h"

class ZelSourceColorView : public ui::Control {
public:
    std::string className() const override { return "ZelSourceColorView"; }

    bool trackingInside() const { return mTrackingInside; }

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    const ui::Touch* tracked(const ui::TouchSet& touches) const;
    void setTrackingInside(bool inside) { setDrawn(mTrackingInside, inside); }
    const ui::Touch* mTouch = nullptr;
    bool mTrackingInside = false;
};
