#pragma once
// Where a key goes. The window's first responder and the responders after
// it (a text field, then its views and controllers up the chain) are asked
// first; then the key targets on screen, front-most first (alerts and
// action sheets, popovers, a search under way); then the application's key
// handlers (the program's own shortcuts). The first that takes the key ends
// its way. A first responder that is not on screen (on a tab put away)
// counts as none.
//
// Alerts and action sheets are modal: what one does not take goes no
// further, except the media keys and Ctrl+Q, which are the desktop's and act
// whatever is shown; and while one stands in front of the first responder it is asked
// first and typed text goes nowhere.
//
// A presented controller (a sheet, a dialog) stands in front of what lies
// behind it, which a form sheet leaves in the window: a first responder
// behind it counts as none, and a key that nothing in front takes goes
// straight to the application's key handlers, past the targets behind.
//
// Both backends feed keys and text in through `Window::sendKey` and
// `Window::sendText`, so a headless test's keys go the way a person's do.

#include "platform/ui/KeyEvent.h"

namespace ui {

class View;

// A view on screen that acts on keys while nothing in front of it took them.
class KeyTarget {
public:
    virtual ~KeyTarget() = default;
    // True when the key was taken.
    virtual bool handleKey(const KeyEvent& key) = 0;
    virtual bool isModalForKeys() const { return false; }
    // A presented controller's backdrop: the content shown in front of it
    // (null for every other target, and once the content is gone).
    virtual const View* presentedContent() const { return nullptr; }
};

} // namespace ui
