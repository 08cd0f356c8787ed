#pragma once
// The base of every control: enabled, highlighted and selected states,
// tracking of one touch (begin, continue, end, cancel) and target-action for
// the control events. While tracking, a touch counts as inside up to
// `kTouchSlop` points beyond the bounds, as on the platform, so that a
// finger drifting off a button still releases inside it.

#include "platform/ui/View.h"

#include <functional>
#include <vector>

namespace ui {

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

// Fades what a disabled control drew to half its opacity.
void DrawDisabledVeil(gfx::Context& cx, const gfx::Rect& r);

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    ControlEventAllTouchEvents = 0x0FFF,
    ControlEventAllEditingEvents = 0x000F0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};

class Control : public View {
public:
    using View::View;
    std::string className() const override { return "Control"; }

    using Action = std::function<void(Control& sender, const Event* event)>;
    // `target` identifies the registration for removeTarget; it may be null.
    void addTarget(const void* target, Action action, unsigned events);
    void addAction(Action action, unsigned events) { addTarget(nullptr, std::move(action), events); }
    // A null target removes every action for the events.
    void removeTarget(const void* target, unsigned events);
    unsigned allControlEvents() const;
    void sendActionsForControlEvents(unsigned events, const Event* event = nullptr);

    bool isEnabled() const { return mEnabled; }
    virtual void setEnabled(bool on);
    bool isSelected() const { return mSelected; }
    virtual void setSelected(bool on);
    bool isHighlighted() const { return mHighlighted; }
    virtual void setHighlighted(bool on);
    unsigned state() const;

    bool isTracking() const { return mTracking; }
    bool isTouchInside() const { return mTouchInside; }
    static constexpr float kTouchSlop = 70;

    // Tracking of the first touch; a false return ends it.
    virtual bool beginTracking(const Touch& touch, const Event* event);
    virtual bool continueTracking(const Touch& touch, const Event* event);
    virtual void endTracking(const Touch* touch, const Event* event);
    virtual void cancelTracking(const Event* event);

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    std::shared_ptr<View> hitTest(gfx::Point p, const Event* event) override;

protected:
    // Called after enabled, selected or highlighted changed.
    virtual void stateDidChange() { setNeedsDisplay(); }
    bool pointCountsInside(gfx::Point p) const;

private:
    struct Registration {
        const void* target;
        Action action;
        unsigned events;
    };
    std::vector<Registration> mTargets;
    bool mEnabled = true;
    bool mSelected = false;
    bool mHighlighted = false;
    bool mTracking = false;
    bool mTouchInside = false;
    const Touch* mTrackedTouch = nullptr;
};

} // namespace ui
