#pragma once
// What every kind of alert on screen (alert controller, alert view, action
// sheet) shows of itself: its buttons in index order and its text fields.
// The test driver presses and types through it.
//
// Alerts take keys as desktop dialogs do: Escape presses the button that
// cancels, Return the one that confirms, Tab and Shift+Tab move between the
// text fields (selecting the text of the field they reach). An alert is
// modal for keys (KeyRouting.h).

#include "platform/ui/KeyRouting.h"

#include <vector>

namespace ui {

class Button;
class TextField;

class AlertSurface : public KeyTarget {
public:
    virtual std::vector<Button*> alertButtons() const = 0;
    virtual std::vector<TextField*> alertTextFields() const { return {}; }
    // The indexes (in alertButtons) of what Escape and Return press; -1 for none.
    virtual int escapeButtonIndex() const = 0;
    virtual int returnButtonIndex() const = 0;

    bool handleKey(const KeyEvent& key) override;
    bool isModalForKeys() const override { return true; }

private:
    bool press(int index) const;
    bool moveBetweenFields(int step) const;
};

} // namespace ui
