#pragma once
// The Settings screen of the real program, headless on the virtual clock
// (settings changed while a song plays: settings/threaded, on the real clock).

#include "support/settings/SettingsDriving.h"
#include "support/shell/ShellFixture.h"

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

    OrvantaAppDelegate& program() const override { return *delegate; }
    uitest::UiDriver& driving() const override { return ui(); }

private:
    OtherSettingsKeeper mOtherSettings;
};

} // namespace settingstest
