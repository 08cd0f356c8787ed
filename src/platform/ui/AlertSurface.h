#pragma once
// What every kind of alert on screen (alert controller, alert view, action
// sheet) shows of itself: its buttons in index order and its text fields.
// The test driver presses and types through it.

#include <vector>

namespace ui {

class Button;
class TextField;

class AlertSurface {
public:
    virtual ~AlertSurface() = default;
    virtual std::vector<Button*> alertButtons() const = 0;
    virtual std::vector<TextField*> alertTextFields() const { return {}; }
};

} // namespace ui
