#pragma once
// The device the program pretends to run on, chosen at start: its idiom,
// its screen size in points (landscape, as the window opens), its scale and
// a system version string that screens compare against to take older code
// paths. The device orientation follows the window's aspect.

#include "platform/graphics/Geometry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class UserInterfaceIdiom { Phone, Pad };
enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

struct DeviceProfile {
    std::string name;        // as given to --device
    UserInterfaceIdiom idiom;
    gfx::Size screenSize;    // points, landscape
    float scale;             // pixels per point of the real device
};

inline constexpr const char* kDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

class Device {
public:
    static Device& current();
    // ipad (the default), iphone, iphone5, iphone6.
    static const std::vector<DeviceProfile>& profiles();
    static std::optional<DeviceProfile> profileNamed(std::string_view name);

    const DeviceProfile& profile() const { return mProfile; }
    // Also resets the main screen to the profile's size.
    void setProfile(const DeviceProfile& p);
    UserInterfaceIdiom userInterfaceIdiom() const { return mProfile.idiom; }
    bool isPad() const { return mProfile.idiom == UserInterfaceIdiom::Pad; }

    const std::string& systemVersion() const { return mVersion; }
    void setSystemVersion(std::string v) { mVersion = std::move(v); }
    // Compares numerically part by part ("9.3" >= "8", "10.0" > "9.3").
    bool systemVersionAtLeast(std::string_view v) const;

    DeviceOrientation orientation() const { return mOrientation; }
    // Posts the orientation notification when it changes (face up and down included).
    void setOrientation(DeviceOrientation o);

private:
    Device();
    DeviceProfile mProfile;
    std::string mVersion = "9.3";
    DeviceOrientation mOrientation = DeviceOrientation::LandscapeLeft;
};

// A version string compared part by part as numbers; missing parts count 0.
int CompareVersions(std::string_view a, std::string_view b);

} // namespace ui
