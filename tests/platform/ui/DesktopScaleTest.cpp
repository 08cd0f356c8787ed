// The desktop's scale from GDK_SCALE (whole, as GTK takes it) and from the X
// resource Xft.dpi (quarter steps) between 1 and 4, and nothing from a value
// that says nothing.

#include "platform/ui/DesktopScale.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopScaleTest, GdkScaleIsTakenAsAWholeNumber)
{
    const struct {
        const char* value;
        std::optional<float> scale;
    } cases[] = {
        {"2", 2}, {"1", 1}, {"3", 3}, {"1.5", 1}, {"2.75", 2}, {"2 ", 2}, {"9", 4},
        // GTK reads 0 as unset; the rest is not a scale.
        {"0", std::nullopt}, {"0.5", std::nullopt}, {"-2", std::nullopt}, {"two", std::nullopt},
        {"2x", std::nullopt}, {"", std::nullopt}, {nullptr, std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        EXPECT_EQ(ui::ScaleFromGdkScale(c.value), c.scale);
    }
}

TEST(DesktopScaleTest, XftDpiOver96GivesTheScale)
{
    const struct {
        const char* resources;
        std::optional<float> scale;
    } cases[] = {
        {"Xft.dpi:\t192\n", 2},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 1.5f},
        {"Xft.dpi: 96", 1},
        // GNOME's Large Text; the nearest quarter step otherwise.
        {"Xft.dpi:\t120\n", 1.25f},
        {"Xft.dpi:\t168\n", 1.75f},
        {"Xft.dpi:\t110\n", 1.25f},
        {"Xft.dpi:\t100\n", 1},
        {"Xft.dpi:\t72\n", 1},
        {"Xft.dpi:\t960\n", 4},
        {"Xft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
        {"Xcursor.size:\t48\n", std::nullopt},
        {"", std::nullopt},
        // Another resource that merely ends in the name.
        {"MyXft.dpi:\t192\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resources);
        EXPECT_EQ(ui::ScaleFromXResources(c.resources), c.scale);
    }
}

} // namespace
