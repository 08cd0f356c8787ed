#pragma once
// Gesture recognisers see the touches of their view and of its descendants
// before the hit view does. One that recognises calls its actions and, when
// `cancelsTouchesInView` is on, the hit view gets touchesCancelled instead of
// touchesEnded. A recogniser that must wait for another to fail holds its
// actions until that one has failed (a single tap waiting for a double tap).

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Touch.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class View;

enum class GestureState { Possible, Began, Changed, Recognized, Cancelled, Failed };

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;
    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer() = default;

    void addTarget(Action action) { mActions.push_back(std::move(action)); }
    GestureState state() const { return mState; }
    View* view() const { return mView; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool on) { mEnabled = on; }
    bool cancelsTouchesInView() const { return mCancelsTouches; }
    void setCancelsTouchesInView(bool on) { mCancelsTouches = on; }
    void requireGestureRecognizerToFail(std::shared_ptr<GestureRecognizer> other);
    // Recognised, its actions held until the recognisers it waits for fail.
    bool isWaitingForFailure() const { return mWaiting; }
    // Where the gesture is (its first touch) in the view's coordinates.
    gfx::Point locationInView(const View* view) const;

    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // Back to Possible, ready for the next gesture.
    virtual void reset();

protected:
    // Subclasses move the state; Recognized fires the actions (or waits).
    void setState(GestureState s);
    gfx::Point mLocation;  // window coordinates

private:
    friend class View;
    void attach(View* v) { mView = v; }
    void fire();
    void otherFinished(GestureRecognizer& other);

    View* mView = nullptr;
    std::vector<Action> mActions;
    GestureState mState = GestureState::Possible;
    bool mEnabled = true;
    bool mCancelsTouches = true;
    bool mWaiting = false;  // recognised, holding the actions for a failure
    std::vector<std::weak_ptr<GestureRecognizer>> mMustFail;
    std::vector<std::weak_ptr<GestureRecognizer>> mDependents;
};

// One or more taps of one finger that stays within a small distance.
class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    int numberOfTapsRequired() const { return mTaps; }
    void setNumberOfTapsRequired(int n) { mTaps = n < 1 ? 1 : n; }

    // A tap moves less than this and the next begins within the interval.
    static constexpr float kMaxMovement = 10;
    static constexpr double kMultiTapInterval = 0.35;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    void reset() override;

private:
    void startTimeout();
    int mTaps = 1;
    int mSeen = 0;
    int mDown = 0;
    gfx::Point mStart;
    fnd::TimerRef mTimeout;
};

} // namespace ui
