#pragma once
// The Settings screen of a running program driven as a person would: opened
// with the main screen's Settings button, rows tapped by their titles,
// switches flipped, and the preferences file read back as a fresh program
// would. Mixed into a fixture that has the program and its UI driver.

#include "platform/foundation/UserDefaults.h"
#include "settings/OptionRowsScreen.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ui {
class NavigationController;
}
namespace uitest {
class UiDriver;
}
class OrvantaAppDelegate;
class SettingsViewController;

namespace settingstest {

class SettingsDriving {
public:
    virtual ~SettingsDriving() = default;

    // Presents the Settings screen (phones hide its button in portrait; its action is the same).
    void presentSettings();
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

protected:
    virtual OrvantaAppDelegate& program() const = 0;
    virtual uitest::UiDriver& driving() const = 0;
};

// Settings that no key of the settings table puts back after a test (the
// player screen's chord options, the learn table): kept, and put back when
// the test ends.
class OtherSettingsKeeper {
public:
    OtherSettingsKeeper();
    ~OtherSettingsKeeper();

private:
    std::vector<uint8_t> mBools;
    int32_t mChordsPerLine, mResolution;
    std::vector<std::array<uint8_t, 3>> mLearned;
    bool mCheckSecondDataByte;
};

// The channel messages of MIDI packets, each as status and two data bytes (0 where absent).
std::vector<std::array<uint8_t, 3>> ChannelMessages(const std::vector<std::vector<uint8_t>>& packets);
// Note-ons (velocity above 0) with no note-off of the same channel and note,
// and no controller 123 on their channel, after them.
std::vector<std::array<uint8_t, 3>> HangingNotes(const std::vector<std::array<uint8_t, 3>>& messages);
inline bool IsNoteOn(const std::array<uint8_t, 3>& m, uint8_t channel) { return m[0] == (0x90 | channel) && m[2] > 0; }
inline bool IsNoteOff(const std::array<uint8_t, 3>& m, uint8_t channel, uint8_t note)
{
    return (m[0] == (0x80 | channel) || (m[0] == (0x90 | channel) && m[2] == 0)) && m[1] == note;
}

} // namespace settingstest
