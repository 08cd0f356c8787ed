#include "shell/MainWindowLimits.h"

namespace {

struct DeviceLimits {
    const char* device;
    gfx::Size landscape, portrait;
};

// Measured on the layouts: narrower or lower by a point, the control named breaks.
constexpr DeviceLimits kLimits[] = {
    // Width: the transport row's cue slider keeps 100 points. Height: the
    // mixer's captions beside its rows keep their space (Solo from Mute,
    // Slide from Ch.). A portrait window is taller than wide, so its height
    // never binds.
    {"ipad", {690, 519}, {690, 519}},
    // Landscape: Help, the tabs and Settings side by side on the toolbar; the
    // mixer's volume faders keep their knobs' travel, the gap below its
    // program cells given up. Portrait: the top bar's transpose caption clear
    // of the buttons; the mixer's Ch. caption.
    {"iphone", {453, 299}, {307, 461}},
    {"iphone5", {453, 299}, {307, 481}},
    // Landscape: the mixer's volume faders, under a taller top bar. Portrait:
    // the tab control between the toolbar's edges.
    {"iphone6", {453, 319}, {296, 501}},
};

} // namespace

gfx::Size MainWindowMinimumSize(const ui::DeviceProfile& device, bool portrait)
{
    for (const DeviceLimits& limits : kLimits)
        if (device.name == limits.device) return portrait ? limits.portrait : limits.landscape;
    return {};
}
