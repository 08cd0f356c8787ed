/*
 * Queues optional steps in two lists and runs each list on request, without emptying it
 * afterwards.
 */
#include "platform/ui/TransitionCoordinator.h"

namespace ui {

void TransitionCoordinator::animateAlongsideTransition(Step alongside, Step completion)
{
    if (alongside) mAlongside.push_back(std::move(alongside));
    if (completion) mCompletions.push_back(std::move(completion));
}

void TransitionCoordinator::runAlongside()
{
    // A step may add further steps: index, do not iterate.
    for (size_t i = 0; i < mAlongside.size(); ++i) {
        // A copy, because a step that adds another may reallocate the vector and destroy the
        // function being run.
        auto step = mAlongside[i];
        step();
    }
}

void TransitionCoordinator::runCompletions()
{
    for (size_t i = 0; i < mCompletions.size(); ++i) {
        auto step = mCompletions[i];
        step();
    }
}

} // namespace ui
