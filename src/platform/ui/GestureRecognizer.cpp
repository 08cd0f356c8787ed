/*
 * Drives the states of gesture recognisers, and the tap recogniser built on them. Touch handlers
 * call setState, which on Recognized fires the actions, holds them while a required recogniser is
 * still Possible, or turns to Failed when one has already recognised. A recogniser that finishes
 * without waiting tells its dependents through otherFinished, which fires or drops the actions
 * they hold.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/View.h"

#include <cmath>

namespace ui {

GestureRecognizer::GestureRecognizer(Action action)
{
    if (action) mActions.push_back(std::move(action));
}

void GestureRecognizer::requireGestureRecognizerToFail(std::shared_ptr<GestureRecognizer> other)
{
    if (!other || other.get() == this) return;
    mMustFail.push_back(other);
    // Both links are weak, so neither recogniser keeps the other alive; this one must already be
    // owned by a shared_ptr, or the link is empty.
    other->mDependents.push_back(weak_from_this());
}

gfx::Point GestureRecognizer::locationInView(const View* view) const
{
    return view ? view->convertPointFromView(mLocation, nullptr) : mLocation;
}

void GestureRecognizer::touchesBegan(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesMoved(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const Event&) {}
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) { setState(GestureState::Cancelled); }

void GestureRecognizer::reset()
{
    mState = GestureState::Possible;
    mWaiting = false;
}

void GestureRecognizer::setState(GestureState s)
{
    // An action may release the last other owner, and mDependents is still read after fire().
    auto keep = shared_from_this();
    mState = s;
    if (s == GestureState::Recognized) {
        bool mustWait = false;
        for (auto& w : mMustFail)
            if (auto o = w.lock(); o && o->mView && o->mEnabled && o->mState == GestureState::Possible) mustWait = true;
        // A required recogniser that has already recognised outweighs waiting for the others.
        for (auto& w : mMustFail)
            if (auto o = w.lock(); o && o->mState == GestureState::Recognized) {
                mState = GestureState::Failed;
                break;
            }
        if (mState == GestureState::Failed) {
            for (auto& d : mDependents)
                if (auto o = d.lock()) o->otherFinished(*this);
            return;
        }
        if (mustWait) {
            mWaiting = true;
            return;
        }
        fire();
    }
    if (s == GestureState::Recognized || s == GestureState::Failed || s == GestureState::Cancelled) {
        for (auto& d : mDependents)
            if (auto o = d.lock()) o->otherFinished(*this);
    }
}

void GestureRecognizer::fire()
{
    mWaiting = false;
    // An action may call addTarget, which would upset a loop over mActions itself.
    auto actions = mActions;
    for (auto& a : actions) a(*this);
}

void GestureRecognizer::otherFinished(GestureRecognizer& other)
{
    if (!mWaiting) return;
    if (other.mState == GestureState::Recognized) {
        mWaiting = false;
        mState = GestureState::Failed;
        reset();
        return;
    }
    // With several to wait for, the last one to leave Possible lets the actions run.
    for (auto& w : mMustFail)
        if (auto o = w.lock(); o && o->mView && o->mState == GestureState::Possible) return;
    fire();
    reset();
}

// -------------------------------------------------------------------- tap

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&)
{
    if (state() != GestureState::Possible) return;
    if (mTimeout) mTimeout->invalidate();
    mDown += static_cast<int>(touches.size());
    if (mDown > 1) {
        setState(GestureState::Failed);
        return;
    }
    mLocation = touches.front()->locationInView(nullptr);
    mStart = mLocation;
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&)
{
    if (state() != GestureState::Possible) return;
    gfx::Point p = touches.front()->locationInView(nullptr);
    // Straight-line distance from the touch's start: 6 across and 8 down makes exactly 10, which
    // still passes.
    if (std::hypot(p.x - mStart.x, p.y - mStart.y) > kMaxMovement) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&)
{
    mDown = std::max(0, mDown - static_cast<int>(touches.size()));
    if (state() != GestureState::Possible) {
        // A failed tap resets only once the last finger is up. Recognized is left alone, since a
        // reset would clear mWaiting and lose the held actions.
        if (mDown == 0 && state() != GestureState::Recognized) reset();
        return;
    }
    // With mTaps at 2, the first lift makes mSeen 1 and starts the timeout; a second in time makes
    // it 2 and recognises.
    ++mSeen;
    if (mSeen >= mTaps) {
        setState(GestureState::Recognized);
        return;
    }
    startTimeout();
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    mDown = 0;
    setState(GestureState::Cancelled);
}

void TapGestureRecognizer::startTimeout()
{
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    mTimeout = fnd::RunLoop::main().performAfter(kMultiTapInterval, [weak] {
        auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
        if (!self || self->state() != GestureState::Possible) return;
        // Dependents hear of the failure first; the reset follows here because no finger need be
        // down to bring another touchesEnded.
        self->setState(GestureState::Failed);
        self->reset();
    });
}

void TapGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    if (mTimeout) mTimeout->invalidate();
    mTimeout.reset();
    mSeen = 0;
    mDown = 0;
}

} // namespace ui
