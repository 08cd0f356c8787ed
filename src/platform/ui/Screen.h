#pragma once
// Screens: the main one (the device's) and external ones connected while the
// program runs, each with its bounds in points, scale and modes. Connecting,
// disconnecting and changing a mode post the notifications screens observe.

#include "platform/graphics/Geometry.h"

#include <memory>
#include <vector>

namespace ui {

inline constexpr const char* kScreenDidConnectNotification = "UIScreenDidConnectNotification";
inline constexpr const char* kScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";
inline constexpr const char* kScreenModeDidChangeNotification = "UIScreenModeDidChangeNotification";

struct ScreenMode {
    gfx::Size size;  // pixels
    friend bool operator==(const ScreenMode&, const ScreenMode&) = default;
};

class Screen {
public:
    static Screen& main();
    // The main screen first, then external ones in connection order.
    static std::vector<Screen*> screens();

    // An external screen (a second monitor, a projector); posts the connect notification.
    static Screen* connect(gfx::Size points, float scale = 1, std::vector<ScreenMode> modes = {});
    // Posts the disconnect notification, then the screen is gone.
    static void disconnect(Screen* screen);

    // On systems before 8 the main screen's bounds stay portrait, as they did there.
    gfx::Rect bounds() const;
    void setBounds(gfx::Rect b) { mBounds = b; }
    float scale() const { return mScale; }
    void setScale(float s) { mScale = s > 0 ? s : 1; }
    const std::vector<ScreenMode>& availableModes() const { return mModes; }
    ScreenMode currentMode() const { return mMode; }
    // Resizes the screen to the mode and posts the mode-change notification.
    void setCurrentMode(ScreenMode m);

    explicit Screen(gfx::Rect bounds, float scale = 1) : mBounds(bounds), mScale(scale) {}

private:
    gfx::Rect mBounds;
    float mScale = 1;
    std::vector<ScreenMode> mModes;
    ScreenMode mMode;
};

} // namespace ui
