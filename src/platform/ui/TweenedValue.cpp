/*
 * Moves a shown number to its target with a repeating timer, while the target itself changes at
 * once.
 */
#include "platform/ui/TweenedValue.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Animation.h"

#include <algorithm>

namespace ui {

TweenedValue::~TweenedValue() { stop(); }

void TweenedValue::stop()
{
    if (mTimer) mTimer->invalidate();
    mTimer.reset();
}

void TweenedValue::set(float v, bool animated, std::function<void()> redraw)
{
    mTarget = v;
    if (!animated || AnimationsInstant() || v == mShown) {
        stop();
        mShown = v;
        if (redraw) redraw();
        return;
    }
    // Starts from the number now shown, so a new target in mid-move causes no jump.
    mFrom = mShown;
    mStart = fnd::Clock::nowSeconds();
    if (mTimer) mTimer->invalidate();
    // The timer belongs to this value: it is invalidated before the value goes.
    mTimer = fnd::RunLoop::main().scheduleTimer(1.0 / 60, true, [this, redraw](fnd::Timer& t) {
        double k = std::clamp((fnd::Clock::nowSeconds() - mStart) / kSeconds, 0.0, 1.0);
        // Eases in and out: at k = 0.25 e is 0.15625, so a move from 0 to 100 shows 15.625.
        float e = static_cast<float>(k * k * (3 - 2 * k));
        mShown = mFrom + (mTarget - mFrom) * e;
        if (k >= 1) {
            mShown = mTarget;
            t.invalidate();
        }
        if (redraw) redraw();
    });
}

} // namespace ui
