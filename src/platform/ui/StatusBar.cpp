/*
 * Keeps one shared bar state: a real change of visibility posts a notification and then marks the
 * windows for layout, while a repeated value only records the animation.
 */
#include "platform/ui/StatusBar.h"

#include "platform/foundation/NotificationCenter.h"

namespace ui {

StatusBar& StatusBar::shared()
{
    static StatusBar s;
    return s;
}

void StatusBar::setHidden(bool hidden, StatusBarAnimation animation)
{
    mLastAnimation = animation;
    if (hidden == mHidden) return;
    mHidden = hidden;
    fnd::NotificationCenter::defaultCenter().post(kStatusBarFrameDidChangeNotification, this);
    // Every window lays out again around the bar.
    for (Window* w : Window::allWindows()) w->setNeedsLayout();
}

} // namespace ui
