/*
 * Holds the one simulated device and passes its profile on to the main screen. Orientation changes
 * go out as notifications, and version strings are compared as numbers, one dotted part at a time.
 */
#include "platform/ui/Device.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"

#include <charconv>

namespace ui {

const std::vector<DeviceProfile>& Device::profiles()
{
    static const std::vector<DeviceProfile> kProfiles = {
        {"ipad", UserInterfaceIdiom::Pad, {1024, 768}, 2},
        {"iphone", UserInterfaceIdiom::Phone, {480, 320}, 2},
        {"iphone5", UserInterfaceIdiom::Phone, {568, 320}, 2},
        {"iphone6", UserInterfaceIdiom::Phone, {667, 375}, 2},
    };
    return kProfiles;
}

std::optional<DeviceProfile> Device::profileNamed(std::string_view name)
{
    for (auto& p : profiles())
        if (p.name == name) return p;
    return std::nullopt;
}

// The first profile in the list is the default, so the order of the table matters.
Device::Device() : mProfile(profiles().front()) {}

Device& Device::current()
{
    static Device d;
    return d;
}

void Device::setProfile(const DeviceProfile& p)
{
    mProfile = p;
    Screen::main().setBounds({0, 0, p.screenSize.width, p.screenSize.height});
    Screen::main().setScale(p.scale);
}

bool Device::systemVersionAtLeast(std::string_view v) const { return CompareVersions(mVersion, v) >= 0; }

void Device::setOrientation(DeviceOrientation o)
{
    if (o == mOrientation) return;
    // Stored before posting, so that observers asking the device already get the new orientation.
    mOrientation = o;
    fnd::NotificationCenter::defaultCenter().post(kDeviceOrientationDidChangeNotification, this);
}

static std::string_view NextPart(std::string_view& s, int& value)
{
    size_t dot = s.find('.');
    std::string_view part = s.substr(0, dot);
    s = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
    // from_chars leaves the value alone when it finds no digits or the number overflows, so such
    // parts count as 0.
    value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    return part;
}

int CompareVersions(std::string_view a, std::string_view b)
{
    // Runs until both strings are used up: "9.3" equals "9.3.0", and "10.0" beats "9.3" at the
    // first part.
    while (!a.empty() || !b.empty()) {
        int x, y;
        NextPart(a, x);
        NextPart(b, y);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace ui
