#pragma once
// Handed to controllers when the window changes size (a rotation, a resize):
// they add animations to run alongside the change and completions to run
// after it. The window runs both, in the order they were added.

#include "platform/graphics/Geometry.h"

#include <functional>
#include <vector>

namespace ui {

class TransitionCoordinator {
public:
    TransitionCoordinator(gfx::Size size, double duration) : mSize(size), mDuration(duration) {}
    using Step = std::function<void()>;
    void animateAlongsideTransition(Step alongside, Step completion);
    double transitionDuration() const { return mDuration; }
    gfx::Size targetSize() const { return mSize; }

    // For the window: runs the alongside steps (inside its animation), then the completions.
    void runAlongside();
    void runCompletions();

private:
    gfx::Size mSize;
    double mDuration;
    std::vector<Step> mAlongside;
    std::vector<Step> mCompletions;
};

} // namespace ui
