#pragma once
// The responder chain: touches and keys a responder does not handle go to
// the next one (a view's controller, then its superview, up to the window),
// and one responder at a time may be first responder (the one that gets
// typed text and the keys first).

#include "platform/graphics/Geometry.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/Touch.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {

class Responder {
public:
    virtual ~Responder() = default;

    virtual Responder* nextResponder() const { return nullptr; }

    // The defaults hand the touches on to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event* event);
    virtual void touchesMoved(const TouchSet& touches, const Event* event);
    virtual void touchesEnded(const TouchSet& touches, const Event* event);
    virtual void touchesCancelled(const TouchSet& touches, const Event* event);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // False when the responder refuses or has no window to be first in.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    // Virtual for views that edit through a part of themselves (a search bar's field).
    virtual bool isFirstResponder() const;

    // Typed text, for the first responder.
    virtual void insertText(const std::string& text) { (void)text; }
    // Whether this responder takes typed text: an input method is on only
    // while the first responder does (elsewhere it would swallow the keys
    // meant as shortcuts).
    virtual bool acceptsTypedText() const { return false; }
    // What an input method is composing, not yet part of the text, with its
    // caret (a byte offset in it); empty once it is committed or given up.
    virtual void setMarkedText(const std::string& text, size_t caret) { (void)text; (void)caret; }
    // Where typing goes, in window coordinates: the input method shows its
    // candidates beside it. None where the responder shows no caret.
    virtual std::optional<gfx::Rect> typingRect() const { return std::nullopt; }
    // The middle button pressed at a point in window coordinates (on X11 the
    // paste of the primary selection); the default hands it to the next responder.
    virtual bool middleClicked(gfx::Point location);
    // A key, for the first responder and then the responders after it; true
    // when this one took it.
    virtual bool keyDown(const KeyEvent& key) { (void)key; return false; }

protected:
    // The window whose first responder this would be.
    virtual class Window* responderWindow() const { return nullptr; }
    // Called on the responder after it became or stopped being first responder.
    virtual void firstResponderChanged(bool isFirst) { (void)isFirst; }
    friend class Window;
};

} // namespace ui
