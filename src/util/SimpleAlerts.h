#pragma once
// Plain one-button messages: "OK" (localised) and nothing to answer.

#include <functional>
#include <string>

namespace ui {
class ViewController;
}

// An alert view over the key window; it keeps itself while shown.
void ShowOKAlert(const std::string& title, const std::string& message);
// An alert controller presented from the controller (systems before 8: ShowOKAlert);
// `afterOK`, when given, runs once OK has closed it.
void PresentOKAlert(ui::ViewController& controller, const std::string& title, const std::string& message,
                    std::function<void()> afterOK = {});
