#pragma once
// View animations on the foundation clock. Inside `Animate`'s changes block
// every change of frame, bounds, centre, alpha or transform takes effect at
// once on the view's own values (hit testing, layout and code see the end
// state) while what is shown moves there over the duration, stepped at 60
// frames a second by a run-loop timer. Under a virtual clock a test steps it
// by running the loop, or makes every animation instant.

#include <functional>

namespace ui {

class View;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

using AnimationCompletion = std::function<void(bool finished)>;

void Animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
             AnimationCompletion completion = {});
inline void Animate(double duration, const std::function<void()>& changes, AnimationCompletion completion = {})
{
    Animate(duration, 0, AnimationCurve::EaseInOut, changes, std::move(completion));
}
// The changes take effect and show at once.
void PerformWithoutAnimation(const std::function<void()>& changes);

// The begin/commit form: changes between the two calls are animated with the settings made.
void BeginAnimations();
void SetAnimationDuration(double seconds);
void SetAnimationDelay(double seconds);
void SetAnimationCurve(AnimationCurve curve);
void SetAnimationDidStop(AnimationCompletion completion);
void CommitAnimations();

// Animations running now (tests and the benchmark wait for 0).
int RunningAnimationCount();
// Every animation ends as it starts; completions still run on the next turn.
void SetAnimationsInstant(bool instant);
bool AnimationsInstant();

// For the view setters: the shown state before a change inside an animation block.
void NoteAnimatableChange(View& view);

} // namespace ui
