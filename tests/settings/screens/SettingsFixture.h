#pragma once
// The Settings screen of the real program, headless on the virtual clock.

#include "support/settings/SettingsDriving.h"
#include "support/shell/ShellFixture.h"

#include <functional>
#include <string>

namespace settingstest {

class SettingsFixture : public shelltest::ShellFixture, public SettingsDriving {
protected:
    ~SettingsFixture() override { quit(); }

    // Launches (when not yet) and presents the Settings screen.
    void openSettings(const std::string& device = "ipad", bool portrait = false)
    {
        if (!delegate) launch(device, portrait);
        presentSettings();
    }
    // Loads a song of `notes` half-second notes on channel 1 and plays it.
    void playSong(int notes = 40);
    // Lets a playing song run for `ms` of its time: the clock moves on in
    // small steps, each given a moment of real time for the sequencer thread.
    void playFor(int ms);
    // Plays on until `done` holds (at most `ms` of song time); whether it did.
    bool playUntil(const std::function<bool()>& done, int ms = 3000);

    OrvantaAppDelegate& program() const override { return *delegate; }
    uitest::UiDriver& driving() const override { return ui(); }

private:
    OtherSettingsKeeper mOtherSettings;
};

} // namespace settingstest
