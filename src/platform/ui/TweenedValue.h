#pragma once
// A number a control shows moving to its new value over a moment (a slider's
// thumb, a progress bar) while code reads the new value at once. It steps on
// the run loop's clock, so tests drive it with virtual time; instant
// animations make it jump.

#include "platform/foundation/RunLoop.h"

#include <functional>

namespace ui {

class TweenedValue {
public:
    explicit TweenedValue(float v = 0) : mTarget(v), mShown(v) {}
    ~TweenedValue();
    TweenedValue(const TweenedValue&) = delete;
    TweenedValue& operator=(const TweenedValue&) = delete;

    float value() const { return mTarget; }
    float shown() const { return mShown; }
    // `redraw` runs on every step while it moves.
    void set(float v, bool animated, std::function<void()> redraw);

    static constexpr double kSeconds = 0.25;

private:
    void stop();
    float mTarget, mShown, mFrom = 0;
    double mStart = 0;
    fnd::TimerRef mTimer;
};

} // namespace ui
