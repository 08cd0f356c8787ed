#pragma once
// The on-screen keyboard as a model: it shows while a text field is first
// responder, and screens hear of it through the will-show and will-hide
// notifications, whose payload holds the keyboard's frame in window
// coordinates under `kKeyboardFrameEndKey` (an array x, y, width, height).

#include "platform/graphics/Geometry.h"

namespace ui {

class Window;

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* kKeyboardFrameEndKey = "UIKeyboardFrameEndUserInfoKey";

class Keyboard {
public:
    // The frame a keyboard would take at the bottom of the window (no height
    // on a backend without an on-screen keyboard).
    static gfx::Rect frameIn(const Window& w);
    static void show(const Window& w);
    static void hide(const Window& w);
    static bool isVisible();
};

} // namespace ui
