/*
 * Animates views by recording how they look before a block of changes and then moving what is
 * shown towards their new values. Each open block is a Capture on a stack, and
 * NoteAnimatableChange adds views to the innermost. CommitAnimations pops it and Commit turns each
 * recorded view into a Track, all sharing one Group. A repeating timer runs Step until no tracks
 * are left, and a group's completion is posted to the main run loop when its last track ends. All
 * this state sits in the one Animator, without locks.
 */
#include "platform/ui/Animation.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace ui {

namespace {

// Shared by the tracks of one block. The count says how many still run, and one interrupted track
// makes the whole group unfinished.
struct Group {
    AnimationCompletion completion;
    int tracks = 0;
    bool finished = true;
};

// The view is held weakly, so an animation does not keep it alive.
struct Track {
    std::weak_ptr<View> view;
    View::Presentation from, to;
    double start = 0, duration = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    std::shared_ptr<Group> group;
};

struct Capture {
    double duration = 0.2, delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    AnimationCompletion completion;
    std::vector<std::pair<std::weak_ptr<View>, View::Presentation>> before;
};

struct Animator {
    std::vector<Capture> captures;   // nested blocks
    int suppressed = 0;              // inside PerformWithoutAnimation
    std::vector<Track> tracks;
    fnd::TimerRef timer;
    bool instant = false;
};

Animator& A()
{
    static Animator a;
    return a;
}

double Now() { return fnd::Clock::nowSeconds(); }

// Maps 0 to 0 and 1 to 1 for each curve. EaseInOut at a quarter of the time gives 0.0625 * 2.5 =
// 0.15625, a slow start.
float Ease(AnimationCurve c, float t)
{
    switch (c) {
    case AnimationCurve::Linear: return t;
    case AnimationCurve::EaseIn: return t * t;
    case AnimationCurve::EaseOut: return 1 - (1 - t) * (1 - t);
    case AnimationCurve::EaseInOut: return t * t * (3 - 2 * t);
    }
    return t;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

View::Presentation Mix(const View::Presentation& a, const View::Presentation& b, float t)
{
    View::Presentation p;
    p.center = {Lerp(a.center.x, b.center.x, t), Lerp(a.center.y, b.center.y, t)};
    p.size = {Lerp(a.size.width, b.size.width, t), Lerp(a.size.height, b.size.height, t)};
    p.alpha = Lerp(a.alpha, b.alpha, t);
    const auto &x = a.transform, &y = b.transform;
    // The matrix is mixed entry by entry: halfway from scale 1 to scale 2 it shows 1.5.
    p.transform = {Lerp(x.a, y.a, t), Lerp(x.b, y.b, t), Lerp(x.c, y.c, t),
                   Lerp(x.d, y.d, t), Lerp(x.tx, y.tx, t), Lerp(x.ty, y.ty, t)};
    return p;
}

View::Presentation ModelOf(const View& v)
{
    return {v.center(), v.bounds().size, v.alpha(), v.transform()};
}

// The completion is moved out, so it can run only once, and goes through the run loop so that it
// does not run in the middle of Step or Commit.
void Complete(const std::shared_ptr<Group>& g)
{
    if (--g->tracks > 0) return;
    if (g->completion) {
        auto done = std::move(g->completion);
        bool finished = g->finished;
        fnd::RunLoop::main().performAfter(0, [done, finished] { done(finished); });
    }
}

void Step()
{
    auto& a = A();
    double now = Now();
    // Tracks may be added by completions; work on what is there now.
    std::vector<std::shared_ptr<Group>> ended;
    for (auto it = a.tracks.begin(); it != a.tracks.end();) {
        auto view = it->view.lock();
        // A track of 0.2 seconds begun 0.05 seconds ago is at 0.25. During a delay the start lies
        // ahead, t is negative, and the view keeps the look Commit gave it.
        double t = it->duration > 0 ? (now - it->start) / it->duration : 1;
        if (!view || t >= 1) {
            // Ends on the view's present values rather than the recorded target, so a change made
            // meanwhile is not undone.
            if (view) view->setPresentation(ModelOf(*view));
            // A track whose view has gone is counted off too, or its group would never complete.
            ended.push_back(it->group);
            it = a.tracks.erase(it);
            continue;
        }
        if (t > 0) view->setPresentation(Mix(it->from, it->to, Ease(it->curve, static_cast<float>(t))));
        ++it;
    }
    for (auto& g : ended) Complete(g);
    if (a.tracks.empty() && a.timer) {
        // Commit starts a new timer when there are tracks again.
        a.timer->invalidate();
        a.timer.reset();
    }
}

void Commit(Capture c)
{
    auto& a = A();
    auto group = std::make_shared<Group>();
    group->completion = std::move(c.completion);
    double start = Now() + c.delay;
    for (auto& [weak, before] : c.before) {
        auto view = weak.lock();
        if (!view) continue;
        // The changes have already run, so the view's own values are now the target.
        View::Presentation to = ModelOf(*view);
        // A view animated again starts from where it is shown and its old track ends unfinished.
        for (auto it = a.tracks.begin(); it != a.tracks.end();) {
            if (it->view.lock() == view) {
                it->group->finished = false;
                // Copied first, since erasing the track drops its reference to the group.
                auto g = it->group;
                it = a.tracks.erase(it);
                Complete(g);
            } else {
                ++it;
            }
        }
        if (a.instant || c.duration + c.delay <= 0) {
            view->setPresentation(to);
            continue;
        }
        // Puts the old look back at once, so the new values do not flash up before the first step.
        view->setPresentation(before);
        ++group->tracks;
        a.tracks.push_back({view, before, to, start, c.duration, c.curve, group});
    }
    if (group->tracks == 0) {
        // With no tracks, because nothing changed, the views are gone or animation is instant, one
        // is counted in so that Complete brings it to zero and still posts the completion as
        // finished.
        group->tracks = 1;
        Complete(group);
        return;
    }
    if (!a.timer)
        a.timer = fnd::RunLoop::main().scheduleTimer(1.0 / 60, true, [](fnd::Timer&) { Step(); });
}

} // namespace

// What is shown at this moment becomes the start of the track, so the call belongs before the
// change.
void NoteAnimatableChange(View& view)
{
    auto& a = A();
    if (a.captures.empty() || a.suppressed) return;
    auto& before = a.captures.back().before;
    auto self = view.weak_from_this();
    if (self.expired()) return;  // not yet owned: nothing is shown of it
    for (auto& [w, p] : before)
        if (!w.owner_before(self) && !self.owner_before(w)) return;
    before.emplace_back(self, view.presentation());
}

void Animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
             AnimationCompletion completion)
{
    BeginAnimations();
    // Filled in before the changes run, because a nested block may grow the stack and leave this
    // reference dangling. The changes may still override these values through the setters.
    auto& c = A().captures.back();
    c.duration = std::max(0.0, duration);
    c.delay = std::max(0.0, delay);
    c.curve = curve;
    c.completion = std::move(completion);
    if (changes) changes();
    CommitAnimations();
}

void PerformWithoutAnimation(const std::function<void()>& changes)
{
    // A counter rather than a flag, so the end of a nested call does not turn recording back on
    // for the outer one.
    ++A().suppressed;
    if (changes) changes();
    --A().suppressed;
}

void BeginAnimations() { A().captures.emplace_back(); }
// This and the setters below act on the innermost open block, and do nothing when none is open.
void SetAnimationDuration(double s)
{
    if (!A().captures.empty()) A().captures.back().duration = std::max(0.0, s);
}
void SetAnimationDelay(double s)
{
    if (!A().captures.empty()) A().captures.back().delay = std::max(0.0, s);
}
void SetAnimationCurve(AnimationCurve c)
{
    if (!A().captures.empty()) A().captures.back().curve = c;
}
void SetAnimationDidStop(AnimationCompletion c)
{
    if (!A().captures.empty()) A().captures.back().completion = std::move(c);
}
void CommitAnimations()
{
    auto& a = A();
    if (a.captures.empty()) return;
    Capture c = std::move(a.captures.back());
    // Popped before the commit, so an enclosing block is the innermost again.
    a.captures.pop_back();
    Commit(std::move(c));
}

// Counts one for each animated view, not for each block, and includes those still waiting out a
// delay.
int RunningAnimationCount() { return static_cast<int>(A().tracks.size()); }
// Read when a block is committed; tracks already running go on to their end.
void SetAnimationsInstant(bool instant) { A().instant = instant; }
bool AnimationsInstant() { return A().instant; }

} // namespace ui
