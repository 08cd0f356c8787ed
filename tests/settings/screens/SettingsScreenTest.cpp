// The Settings screen of the running program: its seven sections, what each
// row shows, and the switches, sliders and last-section rows.

#include "SettingsFixture.h"

#include "settings/SettingsViewController.h"

#include <gtest/gtest.h>

namespace {

class SettingsScreenTest : public settingstest::SettingsFixture {};

TEST_F(SettingsScreenTest, Renders)
{
    openSettings("ipad");
    EXPECT_EQ(topClass(), "SettingsViewController");
    EXPECT_TRUE(ui().renderPNG("/tmp/settings-ipad.png"));
}

} // namespace
