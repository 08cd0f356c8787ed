/*
 * Keeps one process-wide flag for the keyboard's visibility and turns each change of it into a
 * will and then a did notification, both carrying the window and the same frame payload.
 */
#include "platform/ui/Keyboard.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"

namespace ui {

static bool gVisible = false;

gfx::Rect Keyboard::frameIn(const Window& w)
{
    gfx::Rect b = w.bounds();
    bool landscape = b.width() > b.height();
    const Backend* backend = w.backend() ? w.backend() : &CurrentBackend();
    // The heights of the platform's keyboards, by idiom and orientation; none
    // where the person types on a keyboard of their own.
    float h = !backend->hasOnScreenKeyboard()        ? 0
              : Device::current().isPad() ? (landscape ? 352 : 264)
                                          : (landscape ? 162 : 216);
    // The frame sits flush with the window's bottom: on a pad, 1024 by 768 is landscape, so y is
    // 768 - 352 = 416. With no on-screen keyboard the height is 0 and y is the bottom edge.
    return {b.x(), b.maxY() - h, b.width(), h};
}

static fnd::Value FramePayload(const gfx::Rect& r)
{
    fnd::Value::Dictionary d;
    d[kKeyboardFrameEndKey] = fnd::Value::Array{r.x(), r.y(), r.width(), r.height()};
    return d;
}

void Keyboard::show(const Window& w)
{
    if (gVisible) return;
    // Set before posting, so an observer that asks isVisible() sees the new state and one that
    // calls show() again returns at once.
    gVisible = true;
    auto payload = FramePayload(frameIn(w));
    auto& nc = fnd::NotificationCenter::defaultCenter();
    nc.post(kKeyboardWillShowNotification, &w, payload);
    nc.post(kKeyboardDidShowNotification, &w, payload);
}

void Keyboard::hide(const Window& w)
{
    if (!gVisible) return;
    gVisible = false;
    auto payload = FramePayload(frameIn(w));
    auto& nc = fnd::NotificationCenter::defaultCenter();
    nc.post(kKeyboardWillHideNotification, &w, payload);
    nc.post(kKeyboardDidHideNotification, &w, payload);
}

bool Keyboard::isVisible() { return gVisible; }

} // namespace ui
