// The SDL backend's part in the keyboard: keys named as the toolkit names
// them, typed text and an input method's composition for the first
// responder, and the input method itself, on only while a first responder
// that takes typed text has the keyboard, with its candidates at the caret.

#include "platform/foundation/Utf8.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The Latin letter or digit at a key's place (0 for a key of neither).
char PlaceCharacter(SDL_Scancode place)
{
    if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) return static_cast<char>('a' + (place - SDL_SCANCODE_A));
    if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9) return static_cast<char>('1' + (place - SDL_SCANCODE_1));
    if (place == SDL_SCANCODE_0) return '0';
    return 0;
}

// Whether the layout types Latin letters on its letter keys (QWERTY, AZERTY,
// QWERTZ), rather than another script's (Greek, Hebrew, Cyrillic, Arabic,
// whose letter keys may also hold ASCII punctuation: Greek ";" and Hebrew
// "/" where Latin layouts have their Q).
bool TypesLatinLetters()
{
    for (int place = SDL_SCANCODE_A; place <= SDL_SCANCODE_Z; ++place) {
        const SDL_Keycode k = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(place));
        if (k >= SDLK_a && k <= SDLK_z) return true;
    }
    return false;
}

// The letter or digit a key stands for in shortcuts, 0 for none. Where the
// layout types Latin letters, its own letters hold (Ctrl+A is where AZERTY
// has its A; its "," is no letter), and a key of its own beyond ASCII (the
// digit row's "é") is the digit at its place. Where it types another
// script, a key pressed with Ctrl or Alt stands for the Latin letter or
// digit at its place whatever it types, as the desktop's toolkits take it,
// so that every shortcut works on every layout. Without them it types its
// own letter, whose text arrives apart.
char ShortcutCharacter(const SDL_Keysym& k, bool latinLayout)
{
    const bool command = (k.mod & (KMOD_CTRL | KMOD_ALT)) != 0;
    if (command && !latinLayout) return PlaceCharacter(k.scancode);
    if ((k.sym >= SDLK_a && k.sym <= SDLK_z) || (k.sym >= SDLK_0 && k.sym <= SDLK_9)) return static_cast<char>(k.sym);
    const bool beyondAscii = k.sym >= 0x80 && !(k.sym & SDLK_SCANCODE_MASK);
    return command && beyondAscii ? PlaceCharacter(k.scancode) : 0;
}

// Ctrl, Shift, Alt and the other modifier keys themselves.
bool IsModifierKey(SDL_Scancode place) { return place >= SDL_SCANCODE_LCTRL && place <= SDL_SCANCODE_RGUI; }

unsigned Modifiers(Uint16 mod)
{
    unsigned modifiers = 0;
    if (mod & KMOD_SHIFT) modifiers |= KeyModifierShift;
    if (mod & KMOD_CTRL) modifiers |= KeyModifierControl;
    if (mod & KMOD_ALT) modifiers |= KeyModifierAlt;
    return modifiers;
}

KeyEvent ToKeyEvent(const SDL_KeyboardEvent& k, bool latinLayout)
{
    KeyEvent key;
    key.key = NamedKey(k.keysym.sym);
    if (key.key == Key::Other && (key.character = ShortcutCharacter(k.keysym, latinLayout)) != 0) key.key = Key::Character;
    key.modifiers = Modifiers(k.keysym.mod);
    key.repeat = k.repeat != 0;
    return key;
}

// How many of the events queued next are the input method's commit of
// `composition` (whole, or in pieces when long), after at most the key's own
// letter, before another key goes down: the count of text events that go
// with it (its own letter among them), 0 when it is not there.
int CommitAhead(const std::string& composition)
{
    SDL_Event ahead[32];
    const int queued = SDL_PeepEvents(ahead, int(std::size(ahead)), SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    std::vector<const char*> texts;
    for (int i = 0; i < queued && ahead[i].type != SDL_KEYDOWN; ++i)
        if (ahead[i].type == SDL_TEXTINPUT) texts.push_back(ahead[i].text.text);
    const bool ownLetter = queued > 0 && ahead[0].type == SDL_TEXTINPUT;
    for (size_t start = 0; start <= (ownLetter ? 1u : 0u) && start < texts.size(); ++start) {
        std::string joined;
        for (size_t i = start; i < texts.size() && joined.size() < composition.size(); ++i) {
            joined += texts[i];
            if (joined == composition) return int(i + 1);
        }
    }
    return 0;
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
    // (The right Alt is AltGr on many layouts, and types.) Ctrl or Alt
    // pressed alone is no command and has no text: what comes after it is
    // typing (an input method commits its composition as Ctrl goes down).
    const bool afterCommandKey = std::exchange(mAfterCommandKey, false);
    switch (e.type) {
    // An input method hands over what it composed as one text, in pieces
    // of whole characters when it is long.
    case SDL_TEXTINPUT: {
        // What ends a composition is no key's letter, even right after a command key.
        const bool commit = !mComposition.empty() && std::string_view(mComposition).starts_with(e.text.text);
        mComposition.clear();
        if (afterCommandKey && !commit) return true;
        if (auto* s = find(e.text.windowID)) s->window->sendText(e.text.text);
        return true;
    }
    // A composition under way; SDL's plain event holds only its first 31 bytes.
    case SDL_TEXTEDITING:
        mComposition = e.edit.text;
        if (auto* s = find(e.edit.windowID))
            s->window->sendComposition(e.edit.text, ByteOffsetOfCharacter(e.edit.text, e.edit.start));
        return true;
    case SDL_TEXTEDITING_EXT:
        mComposition = e.editExt.text ? e.editExt.text : "";
        if (auto* s = find(e.editExt.windowID); s && e.editExt.text)
            s->window->sendComposition(e.editExt.text, ByteOffsetOfCharacter(e.editExt.text, e.editExt.start));
        SDL_free(e.editExt.text);
        return true;
    // Keys the toolkit has no name for (the modifiers alone, function keys) go nowhere.
    case SDL_KEYDOWN: {
        mHeldModifiers = Modifiers(e.key.keysym.mod);
        const bool command = (e.key.keysym.mod & (KMOD_CTRL | KMOD_LALT)) != 0 && !IsModifierKey(e.key.keysym.scancode);
        mAfterCommandKey = command;
        if (!mLatinLayout) mLatinLayout = TypesLatinLetters();
        Shown* s = find(e.key.windowID);
        // A shortcut acts on what was being composed, committed first as a
        // desktop's fields have it. The input method commits as it sees the
        // key (or the Ctrl before it), but its text may be queued after the
        // key: it is taken out of the queue and typed before the key acts.
        if (command && !mComposition.empty()) {
            if (const int texts = CommitAhead(mComposition); texts > 0) {
                std::vector<SDL_Event> taken(static_cast<size_t>(texts));
                SDL_PeepEvents(taken.data(), texts, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
                const std::string committed = std::exchange(mComposition, {});
                if (s) s->window->sendText(committed);
                mAfterCommandKey = false;  // the key's own letter, if it had one, went with them
            }
        }
        if (s) {
            const KeyEvent key = ToKeyEvent(e.key, *mLatinLayout);
            if (key.key != Key::Other) s->window->sendKey(key);
        }
        return true;
    }
    case SDL_KEYUP: mHeldModifiers = Modifiers(e.key.keysym.mod); return true;
    // Another layout (setxkbmap, the desktop's layout switcher) is read at its first key.
    case SDL_KEYMAPCHANGED: mLatinLayout.reset(); return true;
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
        mComposition.clear();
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
