/*
 * Derives the drawing scale from the environment or the X resource database. Each source is parsed
 * to a number, rejected if unusable, and then rounded and clamped by one shared function. The X
 * server is contacted only when GDK_SCALE gives nothing.
 */
#include "platform/ui/DesktopScale.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ui {

namespace {

// What a desktop means by one: 96 dots per inch.
constexpr float kBaseDpi = 96;

// The whole text must be one number, with blanks allowed after it: "144 " passes, "144x" does not.
// The copy is there because strtod needs a terminating null.
std::optional<float> NumberIn(std::string_view text)
{
    const std::string s(text);
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    if (end == s.c_str()) return std::nullopt;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return std::nullopt;
    return static_cast<float>(value);
}

std::string XResources()
{
    if (!std::getenv("DISPLAY")) return {};
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    const char* text = XResourceManagerString(display);
    // The string belongs to the display connection, so it is copied before that closes.
    std::string resources = text ? text : "";
    XCloseDisplay(display);
    return resources;
}

} // namespace

std::optional<float> QuarterStepScale(double value)
{
    if (!std::isfinite(value) || value <= 0) return std::nullopt;
    // 1.4 becomes 5.6 quarters, rounds to 6 and gives 1.5; 0.5 is raised to 1 and 6 lowered to 4.
    return std::clamp(static_cast<float>(std::round(value * 4) / 4), 1.0f, kLargestScale);
}

std::optional<float> ScaleFromGdkScale(const char* value)
{
    if (!value || !*value) return std::nullopt;
    const auto number = NumberIn(value);
    // GTK takes 0 as "not set", and only the whole part of what is more.
    if (!number || *number < 1) return std::nullopt;
    return QuarterStepScale(std::floor(*number));
}

std::optional<float> ScaleFromXResources(std::string_view resources)
{
    constexpr std::string_view kName = "Xft.dpi:";
    while (!resources.empty()) {
        const size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
        if (line.substr(0, kName.size()) != kName) continue;
        line.remove_prefix(kName.size());
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        const auto dpi = NumberIn(line);
        // The first matching line decides, even if its value is unusable. 144 dpi gives 1.5.
        return dpi ? QuarterStepScale(*dpi / kBaseDpi) : std::nullopt;
    }
    return std::nullopt;
}

float DesktopScale()
{
    if (auto scale = ScaleFromGdkScale(std::getenv("GDK_SCALE"))) return *scale;
    if (auto scale = ScaleFromXResources(XResources())) return *scale;
    return 1;
}

} // namespace ui
