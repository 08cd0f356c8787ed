#pragma once
// Touches and the events that carry them. A touch belongs to the view it
// began on for its whole life; its locations are kept in window coordinates
// and converted on request.

#include "platform/graphics/Geometry.h"

#include <memory>
#include <vector>

namespace ui {

class View;
class Window;
class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

class Touch {
public:
    TouchPhase phase() const { return mPhase; }
    int tapCount() const { return mTapCount; }
    double timestamp() const { return mTimestamp; }
    std::shared_ptr<View> view() const { return mView.lock(); }
    Window* window() const { return mWindow; }

    // In the view's coordinates; the window's when `view` is null.
    gfx::Point locationInView(const View* view) const;
    gfx::Point previousLocationInView(const View* view) const;

    // Set by whoever delivers the touch (the window, the test driver).
    struct State {
        TouchPhase phase = TouchPhase::Began;
        gfx::Point location;          // window coordinates
        gfx::Point previousLocation;  // window coordinates
        int tapCount = 1;
        double timestamp = 0;
    };
    Touch(Window* window, std::shared_ptr<View> view, State state);
    void update(TouchPhase phase, gfx::Point location, double timestamp);
    void setPhase(TouchPhase phase) { mPhase = phase; }
    // Recognisers that looked at this touch when it began.
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;
    bool deliveredToView = true;  // false once cancelled for the view

private:
    Window* mWindow;
    std::weak_ptr<View> mView;
    TouchPhase mPhase;
    gfx::Point mLocation;
    gfx::Point mPrevious;
    int mTapCount;
    double mTimestamp;
};

using TouchRef = std::shared_ptr<Touch>;
using TouchSet = std::vector<TouchRef>;

class Event {
public:
    Event(double timestamp, TouchSet all, unsigned modifierFlags = 0)
        : mTimestamp(timestamp), mAll(std::move(all)), mModifierFlags(modifierFlags)
    {
    }
    double timestamp() const { return mTimestamp; }
    const TouchSet& allTouches() const { return mAll; }
    TouchSet touchesForView(const View* view) const;
    // The modifier keys held as the touches changed (KeyModifier bits): a
    // click with Shift extends a text field's selection.
    unsigned modifierFlags() const { return mModifierFlags; }

private:
    double mTimestamp;
    TouchSet mAll;
    unsigned mModifierFlags;
};

} // namespace ui
