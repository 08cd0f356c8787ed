/*
 * Keeps a touch's current and last points in window coordinates and converts them when asked, and
 * filters an event's touches by view.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

Touch::Touch(Window* window, std::shared_ptr<View> view, State s)
    : mWindow(window), mView(std::move(view)), mPhase(s.phase), mLocation(s.location),
      mPrevious(s.previousLocation), mTapCount(s.tapCount), mTimestamp(s.timestamp)
{
}

void Touch::update(TouchPhase phase, gfx::Point location, double timestamp)
{
    mPhase = phase;
    // Must come before the next line: a move from (10, 10) to (14, 10) leaves (10, 10) here.
    mPrevious = mLocation;
    mLocation = location;
    mTimestamp = timestamp;
}

static gfx::Point FromWindow(gfx::Point p, const View* view)
{
    return view ? view->convertPointFromView(p, nullptr) : p;
}

gfx::Point Touch::locationInView(const View* view) const { return FromWindow(mLocation, view); }
gfx::Point Touch::previousLocationInView(const View* view) const { return FromWindow(mPrevious, view); }

TouchSet Event::touchesForView(const View* view) const
{
    TouchSet out;
    // A touch whose view is gone gives null, so it matches only a null `view`.
    std::copy_if(mAll.begin(), mAll.end(), std::back_inserter(out),
                 [view](const TouchRef& t) { return t->view().get() == view; });
    return out;
}

} // namespace ui
