#pragma once
// A key pressed on the person's keyboard, as the toolkit routes it: the keys
// that edit and move in a text field, confirm, cancel and move between an
// alert's fields, the media keys, and letters and digits for shortcuts.
// Typed text arrives apart (`Window::sendText`): a key that types leaves its
// text to the input method, which may turn several keys into one character.

#include <cstdint>

namespace ui {

enum class Key : uint8_t {
    Other,      // none of these (the backends send no such key)
    Character,  // a letter or digit, in `KeyEvent::character`
    Space,
    Return,
    Escape,
    Tab,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    // The media keys (a keyboard's play/pause key is also its pause key).
    PlayPause,
    Stop,
    NextTrack,
    PreviousTrack,
};

enum KeyModifier : unsigned {
    KeyModifierShift = 1,
    KeyModifierControl = 2,
    KeyModifierAlt = 4,
};

struct KeyEvent {
    Key key = Key::Other;
    unsigned modifiers = 0;
    char character = 0;   // Key::Character: the lower-case letter or the digit
    bool repeat = false;  // sent again while the key is held down

    bool shift() const { return modifiers & KeyModifierShift; }
    bool control() const { return modifiers & KeyModifierControl; }
    bool alt() const { return modifiers & KeyModifierAlt; }
    bool isMediaKey() const { return key >= Key::PlayPause; }
    // Ctrl+Q: the desktop's key for ending a program, asked as its close button asks.
    bool isQuit() const { return isControlLetter('q'); }
    // The desktop's keys, which act whatever is shown (an alert in front too).
    bool isDesktopKey() const { return isMediaKey() || isQuit(); }
    // A key that types text (which arrives apart) rather than commands.
    bool types() const { return !control() && !alt() && (key == Key::Character || key == Key::Space); }
    // Ctrl with the letter, and no other modifier.
    bool isControlLetter(char letter) const
    {
        return key == Key::Character && character == letter && modifiers == KeyModifierControl;
    }
};

} // namespace ui
