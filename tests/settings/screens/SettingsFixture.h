#pragma once
// The Settings screen of the real program (headless, virtual clock): opened
// with the main screen's Settings button, driven by taps on its rows by their
// titles, and the preferences file read back as a fresh program would.

#include "platform/foundation/UserDefaults.h"
#include "settings/OptionRowsScreen.h"
#include "support/shell/ShellFixture.h"

#include <memory>
#include <string>

namespace ui {
class NavigationController;
}
class SettingsViewController;

namespace settingstest {

class SettingsFixture : public shelltest::ShellFixture {
protected:
    SettingsFixture();
    ~SettingsFixture() override;

    // Launches (when not yet) and presents the Settings screen.
    void openSettings(const std::string& device = "ipad", bool portrait = false);
    ui::NavigationController& settingsStack() const;
    SettingsViewController& settings() const;
    // The screen on top of the Settings stack.
    OptionRowsScreen& top() const;
    std::string topClass() const;

    // Taps the row of the top screen with this title (scrolled into view first); false without one.
    bool tapRow(const std::string& title);
    bool tapRow(ui::IndexPath ip);
    // The row's value (detail) on the top screen; "" without the row.
    std::string detailOf(const std::string& title) const;
    // The titles of the checked rows of a section of the top screen.
    std::vector<std::string> checkedRows(int section = 0) const;
    // Flips the switch of the row with this title as a finger would.
    bool toggleSwitch(const std::string& title);
    // Back to the screen below.
    void back();
    // Taps Done on the top screen.
    bool tapDone();

    // The settings as saved on resigning active, read back from the file.
    fnd::UserDefaults savedPreferences();

private:
    std::vector<uint8_t> mLyricBools;
    int32_t mChordsPerLine = 0, mResolution = 0;
};

} // namespace settingstest
