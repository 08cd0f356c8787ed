#pragma once
// The screens an engine shows its alerts, questions and count-down sheet on,
// replaced by a recorder: what would be shown, in order.

#include "engine/EngineDelegates.h"

#include <string>
#include <vector>

namespace enginetest {

struct EngineScreensRecorder final : MySynthEngineScreens {
    std::vector<std::string> alerts;     // "title|message"
    std::vector<int32_t> questions;      // tags
    std::vector<std::string> sheet;      // "present top|middle|button", "middle text", "dismiss"
    int autoSwitches = 0;
    std::vector<MainScreenToggle> toggles;

    void showOKAlert(const std::string& title, const std::string& message) override { alerts.push_back(title + "|" + message); }
    void presentQuestion(int32_t tag, const std::string&, const std::string&, const std::string&, const std::string&) override
    {
        questions.push_back(tag);
    }
    void presentDelaySheet(const std::string& top, const std::string& middle, const std::string& button) override
    {
        sheet.push_back("present " + top + "|" + middle + "|" + button);
    }
    void setDelaySheetMiddleText(const std::string& text) override { sheet.push_back(text); }
    void dismissDelaySheet() override { sheet.push_back("dismiss"); }
    void autoSwitchViewIfNeeded() override { ++autoSwitches; }
    void toggleMainScreenViews(MainScreenToggle which) override { toggles.push_back(which); }
};

} // namespace enginetest
