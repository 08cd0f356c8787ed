#pragma once
// Screens: the main one (the device's) and external ones connected while the
// program runs, each with its bounds in points, scale and modes. Connecting,
// disconnecting and changing a mode post the notifications screens observe.
// External screens come from the machine's displays, as the backend reports
// them, or are made by tests.

#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

inline constexpr const char* kScreenDidConnectNotification = "UIScreenDidConnectNotification";
inline constexpr const char* kScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";
inline constexpr const char* kScreenModeDidChangeNotification = "UIScreenModeDidChangeNotification";

struct ScreenMode {
    gfx::Size size;  // pixels
    friend bool operator==(const ScreenMode&, const ScreenMode&) = default;
};

// A display of the machine as the backend sees it.
struct DisplayInfo {
    int index = 0;                  // the backend's number for it, from 0
    std::string name;
    std::vector<ScreenMode> modes;  // each size once
    ScreenMode currentMode;
    friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

class Screen {
public:
    static Screen& main();
    // The main screen first, then external ones in connection order.
    static std::vector<Screen*> screens();

    // An external screen (a second monitor, a projector); posts the connect notification.
    static Screen* connect(gfx::Size points, float scale = 1, std::vector<ScreenMode> modes = {});
    // Posts the disconnect notification, then the screen is gone; windows
    // still on it move to the main screen.
    static void disconnect(Screen* screen);

    // --- The machine's displays ---
    // A desk's second monitor is not an external screen of the program: the
    // display of this index is, once the program names it (none by default).
    static void setExternalDisplayIndex(std::optional<int> index);
    static std::optional<int> externalDisplayIndex();
    // The backend tells the displays it sees, at its start and after each
    // display event. The chosen display connects as an external screen when
    // it appears, disconnects when it goes and posts a mode change when its
    // mode changes.
    static void updateDisplays(std::vector<DisplayInfo> displays);
    static const std::vector<DisplayInfo>& displays();
    // The display this screen shows; nullopt for the main screen (the device's) and made ones.
    std::optional<int> displayIndex() const { return mDisplay; }
    const std::string& name() const { return mName; }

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
    friend void FollowDisplays();
    static void connectDisplay(const DisplayInfo& info);
    void followDisplay(const DisplayInfo& info);

    gfx::Rect mBounds;
    float mScale = 1;
    std::vector<ScreenMode> mModes;
    ScreenMode mMode;
    std::optional<int> mDisplay;
    std::string mName;
};

} // namespace ui
