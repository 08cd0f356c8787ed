/*
 * Turns keys into button presses and moves between fields for whatever alert supplies the lists.
 * Buttons, fields and indexes are asked for anew at each key, so a rebuilt alert needs no notice
 * here. A result of false means the key did nothing.
 */
#include "platform/ui/AlertSurface.h"

#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace ui {

bool AlertSurface::handleKey(const KeyEvent& key)
{
    switch (key.key) {
    // A held key must not go on to answer the next alert too.
    case Key::Escape: return !key.repeat && press(escapeButtonIndex());
    case Key::Return: return !key.repeat && press(returnButtonIndex());
    case Key::Tab: return moveBetweenFields(key.shift() ? -1 : 1);
    default: return false;
    }
}

// As a click on the button would.
bool AlertSurface::press(int index) const
{
    auto buttons = alertButtons();
    if (index < 0 || static_cast<size_t>(index) >= buttons.size() || !buttons[size_t(index)]->isEnabled()) return false;
    buttons[size_t(index)]->sendActionsForControlEvents(ControlEventTouchUpInside);
    return true;
}

// Wraps at both ends: with two fields, Tab from field 1 gives 2 % 2 = 0, and Shift+Tab from field
// 0 gives -1, brought back to 1 by adding n. With no field being edited, Tab starts at the first
// and Shift+Tab at the last.
bool AlertSurface::moveBetweenFields(int step) const
{
    auto fields = alertTextFields();
    if (fields.empty()) return false;
    const auto n = static_cast<int>(fields.size());
    auto editing = std::find_if(fields.begin(), fields.end(), [](TextField* f) { return f->isFirstResponder(); });
    int at = editing == fields.end() ? (step > 0 ? -1 : n) : static_cast<int>(editing - fields.begin());
    TextField* next = fields[size_t(((at + step) % n + n) % n)];
    if (next->becomeFirstResponder()) next->selectAll();
    return true;
}

} // namespace ui
