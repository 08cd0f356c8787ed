#pragma once
// What the engine and the song model ask the shell to show: alerts, the
// engine's questions, the count-down sheet before playback, and the main
// screen's view switches. Alerts asked for before the window exists (a sound
// bank that fails to load at launch) wait and show once it does.

#include "engine/EngineDelegates.h"
#include "songmodel/SongAlerts.h"
#include "widgets/MyCustomAlertView.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class MyProgressAlert;
class MySynthEngine;
class OrvantaAppDelegate;

class OrvantaEngineScreens final : public MySynthEngineScreens, public SongAlertSink, public MyCustomAlertViewDelegate {
public:
    explicit OrvantaEngineScreens(OrvantaAppDelegate& delegate) : mDelegate(delegate) {}
    ~OrvantaEngineScreens() override;

    void showOKAlert(const std::string& title, const std::string& message) override;
    void presentQuestion(int32_t tag, const std::string& title, const std::string& message,
                         const std::string& cancelButton, const std::string& otherButton) override;
    void presentDelaySheet(const std::string& topText, const std::string& middleText,
                           const std::string& buttonText) override;
    void setDelaySheetMiddleText(const std::string& text) override;
    void dismissDelaySheet() override;
    void autoSwitchViewIfNeeded() override;
    void toggleMainScreenViews(MainScreenToggle which) override;

    void ShowInfoAlert(const std::string& text) override;
    void alertViewClickedButtonAtIndex(MyCustomAlertView& alert, int index) override;

    // Shows what waited for the window.
    void showPendingAlerts();
    bool isDelaySheetShown() const { return mDelaySheet != nullptr; }

private:
    bool hasWindow() const;

    OrvantaAppDelegate& mDelegate;
    std::vector<std::pair<std::string, std::string>> mPendingAlerts;
    std::shared_ptr<MyProgressAlert> mDelaySheet;
};
