// The SDL backend's part in the keyboard: keys named as the toolkit names
// them, typed text and an input method's composition for the first
// responder, and the input method itself, on only while a first responder
// that takes typed text has the keyboard, with its candidates at the caret.

#include "platform/foundation/Utf8.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <cmath>
#include <utility>

namespace ui {

namespace {

Key NamedKey(SDL_Keycode sym)
{
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_TAB: return Key::Tab;
    case SDLK_SPACE: return Key::Space;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    // SDL gives a keyboard's pause key as its play key: the two are one toggle.
    case SDLK_AUDIOPLAY: return Key::PlayPause;
    case SDLK_AUDIOSTOP: return Key::Stop;
    case SDLK_AUDIONEXT: return Key::NextTrack;
    case SDLK_AUDIOPREV: return Key::PreviousTrack;
    default: return Key::Other;
    }
}

// The letter or digit a key stands for in shortcuts, 0 for none. Ctrl+C is
// where the layout has its C; but where the layout writes another script
// there (Cyrillic, Greek, Hebrew, Arabic: SDL names such a key by its
// character), a key pressed with Ctrl or Alt stands for the Latin letter or
// digit at its place, as the desktop's toolkits take it, so that every
// shortcut works on every layout. Without them it types its own letter,
// whose text arrives apart.
char ShortcutCharacter(const SDL_Keysym& k)
{
    if ((k.sym >= SDLK_a && k.sym <= SDLK_z) || (k.sym >= SDLK_0 && k.sym <= SDLK_9)) return static_cast<char>(k.sym);
    const bool command = (k.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
    const bool otherScript = k.sym >= 0x80 && !(k.sym & SDLK_SCANCODE_MASK);
    if (!command || !otherScript) return 0;
    if (k.scancode >= SDL_SCANCODE_A && k.scancode <= SDL_SCANCODE_Z) return static_cast<char>('a' + (k.scancode - SDL_SCANCODE_A));
    if (k.scancode >= SDL_SCANCODE_1 && k.scancode <= SDL_SCANCODE_9) return static_cast<char>('1' + (k.scancode - SDL_SCANCODE_1));
    if (k.scancode == SDL_SCANCODE_0) return '0';
    return 0;
}

KeyEvent ToKeyEvent(const SDL_KeyboardEvent& k)
{
    KeyEvent key;
    key.key = NamedKey(k.keysym.sym);
    if (key.key == Key::Other && (key.character = ShortcutCharacter(k.keysym)) != 0) key.key = Key::Character;
    if (k.keysym.mod & KMOD_SHIFT) key.modifiers |= KeyModifierShift;
    if (k.keysym.mod & KMOD_CTRL) key.modifiers |= KeyModifierControl;
    if (k.keysym.mod & KMOD_ALT) key.modifiers |= KeyModifierAlt;
    key.repeat = k.repeat != 0;
    return key;
}

// SDL counts the composition's caret in characters.
size_t ByteOffsetOfCharacter(std::string_view text, int characters)
{
    size_t i = 0;
    for (int n = 0; n < characters && i < text.size(); ++n) i = fnd::NextCharacter(text, i);
    return i;
}

} // namespace

bool SdlBackend::handleKeyboardEvent(const SDL_Event& e)
{
    // X11 gives a key of another script its letter as text with Ctrl held
    // too, right after the key: a key pressed with Ctrl or the left Alt is a
    // command, as the desktop's toolkits take it, and its text no typing.
    // (The right Alt is AltGr on many layouts, and types.)
    const bool afterCommandKey = std::exchange(mAfterCommandKey, false);
    switch (e.type) {
    // An input method hands over what it composed as one text, in pieces
    // of whole characters when it is long.
    case SDL_TEXTINPUT:
        if (afterCommandKey) return true;
        if (auto* s = find(e.text.windowID)) s->window->sendText(e.text.text);
        return true;
    // A composition under way; SDL's plain event holds only its first 31 bytes.
    case SDL_TEXTEDITING:
        if (auto* s = find(e.edit.windowID))
            s->window->sendComposition(e.edit.text, ByteOffsetOfCharacter(e.edit.text, e.edit.start));
        return true;
    case SDL_TEXTEDITING_EXT:
        if (auto* s = find(e.editExt.windowID); s && e.editExt.text)
            s->window->sendComposition(e.editExt.text, ByteOffsetOfCharacter(e.editExt.text, e.editExt.start));
        SDL_free(e.editExt.text);
        return true;
    // Keys the toolkit has no name for (the modifiers alone, function keys) go nowhere.
    case SDL_KEYDOWN:
        mAfterCommandKey = (e.key.keysym.mod & (KMOD_CTRL | KMOD_LALT)) != 0;
        if (auto* s = find(e.key.windowID)) {
            const KeyEvent key = ToKeyEvent(e.key);
            if (key.key != Key::Other) s->window->sendKey(key);
        }
        return true;
    default: return false;
    }
}

void SdlBackend::firstResponderChanged(Window&) { updateTextInput(); }

// An input method that is on while nothing takes typed text swallows keys
// meant as shortcuts: it is on only while the window with the keyboard (the
// main one before any has it) has a first responder that takes typed text.
// Another such responder gets it afresh, as a composition belongs to the
// field it began in. Its candidates go beside the caret.
void SdlBackend::updateTextInput()
{
    SDL_Window* focus = SDL_GetKeyboardFocus();
    Shown* typingIn = nullptr;
    for (auto& [w, s] : mShown)
        if (s.sdl == focus || (!focus && !typingIn && !w->isOnExternalScreen())) typingIn = &s;
    Responder* first = typingIn ? typingIn->window->firstResponder() : nullptr;
    Responder* typing = first && first->acceptsTypedText() ? first : nullptr;
    if (typing != mTypingResponder) {
        if (SDL_IsTextInputActive()) SDL_StopTextInput();
        mTypingResponder = typing;
        mTextInputRect = {};
        if (typing) SDL_StartTextInput();
    }
    if (!typing) return;
    const std::optional<gfx::Rect> caret = typing->typingRect();
    if (!caret) return;
    const float k = typingIn->coordinates;
    const gfx::Rect r{std::floor(caret->x() * k), std::floor(caret->y() * k), std::ceil(caret->width() * k),
                      std::ceil(caret->height() * k)};
    if (r == mTextInputRect) return;
    mTextInputRect = r;
    SDL_Rect sdl{int(r.x()), int(r.y()), int(r.width()), int(r.height())};
    SDL_SetTextInputRect(&sdl);
}

} // namespace ui
