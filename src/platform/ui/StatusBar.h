#pragma once
// The status bar as a model: hidden or shown (with or without a fade), its
// style, its height of 20 points, its orientation and the network-activity
// indicator. Screens lay themselves out below it while it is shown.

#include "platform/graphics/Geometry.h"
#include "platform/ui/Window.h"

namespace ui {

enum class StatusBarStyle { Default, LightContent };
enum class StatusBarAnimation { None, Fade, Slide };

inline constexpr const char* kStatusBarFrameDidChangeNotification = "UIApplicationDidChangeStatusBarFrameNotification";

class StatusBar {
public:
    static StatusBar& shared();
    static constexpr float kHeight = 20;

    bool isHidden() const { return mHidden; }
    void setHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
    StatusBarAnimation lastAnimation() const { return mLastAnimation; }
    StatusBarStyle style() const { return mStyle; }
    void setStyle(StatusBarStyle s) { mStyle = s; }
    InterfaceOrientation orientation() const { return mOrientation; }
    void setOrientation(InterfaceOrientation o) { mOrientation = o; }
    bool networkActivityIndicatorVisible() const { return mNetwork; }
    void setNetworkActivityIndicatorVisible(bool on) { mNetwork = on; }
    // Zero height while hidden.
    float height() const { return mHidden ? 0 : kHeight; }

private:
    bool mHidden = false;
    StatusBarAnimation mLastAnimation = StatusBarAnimation::None;
    StatusBarStyle mStyle = StatusBarStyle::Default;
    InterfaceOrientation mOrientation = InterfaceOrientation::LandscapeLeft;
    bool mNetwork = false;
};

} // namespace ui
