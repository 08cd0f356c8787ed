// The SDL backend's keyboard and mouse (on SDL's dummy video driver): keys
// of any layout name their shortcuts, text input is on only while something
// takes typed text, an input method's composition reaches the field and its
// candidates the caret, and of the mouse's buttons the left one taps and the
// middle one pastes the primary selection.

#include "UiFixture.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/TextField.h"
#include "support/foundation/ScopedEnvironment.h"

#include <SDL.h>

namespace {

class SdlInputTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        shown = SdlTestWindow::open({0, 0, 400, 300});
        if (!shown || !shown->sdl) GTEST_SKIP() << "SDL video does not start here";
        id = SDL_GetWindowID(shown->sdl);
    }
    void TearDown() override
    {
        if (shown) shown->window->endEditing(true);
        shown.reset();
        UiFixture::TearDown();
    }
    ui::Window& w() { return *shown->window; }
    ui::SdlBackend& backend() { return *shown->backend; }
    void key(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, Uint32 type = SDL_KEYDOWN)
    {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.keysym = {scancode, sym, mod, 0};
        backend().handle(e);
    }
    void button(Uint32 type, Uint8 which, int x, int y)
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = which;
        e.button.x = x;
        e.button.y = y;
        backend().handle(e);
    }
    std::shared_ptr<ui::TextField> field(const std::string& text)
    {
        auto f = ui::View::make<ui::TextField>(gfx::Rect{20, 20, 300, 31});
        f->setText(text);
        w().addSubview(f);
        return f;
    }

    std::unique_ptr<SdlTestWindow> shown;
    unsigned id = 0;
};

TEST_F(SdlInputTest, WithCtrlOrAltAKeyOfAnotherScriptIsTheLatinLetterAtItsPlace)
{
    std::vector<ui::KeyEvent> heard;
    auto handler = ui::Application::shared().addKeyHandler([&](const ui::KeyEvent& k) {
        heard.push_back(k);
        return true;
    });
    struct Case {
        const char* what;
        SDL_Keycode sym;  // what the layout has there (SDL names a letter key by its character)
        SDL_Scancode place;
        Uint16 mod;
        char shortcut;  // 0: no key for the toolkit (its text arrives apart)
        unsigned modifiers;
    } cases[] = {
        {"Russian Ctrl+Q", 0x439, SDL_SCANCODE_Q, KMOD_LCTRL, 'q', ui::KeyModifierControl},
        {"Greek Ctrl+A", 0x3B1, SDL_SCANCODE_A, KMOD_RCTRL, 'a', ui::KeyModifierControl},
        {"Hebrew Alt+A", 0x5E9, SDL_SCANCODE_A, KMOD_LALT, 'a', ui::KeyModifierAlt},
        {"Arabic Ctrl+Shift+V", 0x631, SDL_SCANCODE_V, KMOD_LCTRL | KMOD_LSHIFT, 'v',
         ui::KeyModifierControl | ui::KeyModifierShift},
        {"a French Ctrl+2", 0xE9, SDL_SCANCODE_2, KMOD_LCTRL, '2', ui::KeyModifierControl},
        {"Latin Ctrl+Q", SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL, 'q', ui::KeyModifierControl},
        {"a Latin layout's own key where Q is elsewhere", SDLK_QUOTE, SDL_SCANCODE_Q, KMOD_LCTRL, 0, 0},
        {"a Russian letter typed", 0x439, SDL_SCANCODE_Q, KMOD_NONE, 0, 0},
        {"a Russian capital typed", 0x439, SDL_SCANCODE_Q, KMOD_LSHIFT, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        key(c.sym, c.place, c.mod);
        if (c.shortcut == 0) {
            EXPECT_TRUE(heard.empty());
            continue;
        }
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].key, ui::Key::Character);
        EXPECT_EQ(heard[0].character, c.shortcut);
        EXPECT_EQ(heard[0].modifiers, c.modifiers);
    }
}

TEST_F(SdlInputTest, TheLetterThatComesWithACtrlKeyIsNoTyping)
{
    auto f = field("abc");
    ASSERT_TRUE(f->becomeFirstResponder());
    auto text = [&](const char* typed) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", typed);
        backend().handle(e);
    };
    text("x");
    key(0x44F, SDL_SCANCODE_Z, KMOD_LCTRL);  // Russian Ctrl+Z, and its letter as X11 sends it
    text("\xD1\x8F");
    EXPECT_EQ(f->text(), "abc");
    key(0x451, SDL_SCANCODE_GRAVE, KMOD_RALT);  // AltGr types on many layouts
    text("\xD1\x91");
    key(0x439, SDL_SCANCODE_Q, KMOD_NONE);
    text("\xD0\xB9");
    text("\xE6\x97\xA5");  // an input method's, with no key of its own
    EXPECT_EQ(f->text(), "abc\xD1\x91\xD0\xB9\xE6\x97\xA5");
}

TEST_F(SdlInputTest, AShortcutDuringACompositionActsOnTheWordCommittedFirst)
{
    auto f = field("");
    ASSERT_TRUE(f->becomeFirstResponder());
    auto text = [&](const std::string& typed) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", typed.c_str());
        return e;
    };
    auto composition = [&](const std::string& composed) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING_EXT;
        e.editExt.windowID = id;
        e.editExt.text = SDL_strdup(composed.c_str());
        e.editExt.start = 0;
        return e;
    };
    auto queue = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    // Ctrl+V pastes after the word (a selection would stay in SDL's dummy
    // driver as its primary selection past the test).
    backend().setClipboardText("!");
    const std::string viet = "Vi\xE1\xBB\x87t", russianEm = "\xD0\xBC";
    const std::string longer = "Vi\xE1\xBB\x87t l\xC3\xA0 ng\xC3\xB4n ng\xE1\xBB\xAF c\xE1\xBB\xA7" "a ch\xC3\xBAng t\xC3\xB4i";
    ASSERT_GT(longer.size(), sizeof(SDL_TextInputEvent::text));

    // The input method commits as Ctrl goes down, before the shortcut's key:
    // typing, and only the key's own letter after it is not.
    backend().handle(composition(viet));
    key(SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
    backend().handle(text(viet));
    key(0x43C, SDL_SCANCODE_V, KMOD_LCTRL);  // Russian Ctrl+V
    backend().handle(text(russianEm));
    EXPECT_EQ(f->text(), viet + "!");
    // Its commit right after the shortcut's key, never queued behind it: not lost as the key's letter.
    backend().handle(composition("ch\xC3\xBAng"));
    key(SDLK_END, SDL_SCANCODE_END, KMOD_LCTRL);
    backend().handle(text("ch\xC3\xBAng"));
    EXPECT_EQ(f->text(), viet + "!ch\xC3\xBAng");

    // Its commit queued after the key (the key and the Ctrl before it came
    // to SDL together): typed first all the same, whole when it comes in pieces.
    struct Case {
        const char* what;
        std::string composed;
        std::vector<std::string> queued;  // after the key, then the composition's end
        SDL_Keycode sym;
    } cases[] = {
        {"Ctrl+V", viet, {viet}, SDLK_v},
        {"Russian Ctrl+V, its own letter first", viet, {russianEm, viet}, 0x43C},
        {"a long commit", longer, {longer.substr(0, 30), longer.substr(30)}, SDLK_v},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f->setText("Ha ");
        backend().handle(composition(c.composed));
        ASSERT_EQ(f->markedText(), c.composed);
        for (const std::string& t : c.queued) queue(text(t));
        queue(composition(""));
        key(c.sym, SDL_SCANCODE_V, KMOD_LCTRL);
        backend().pumpEvents();
        EXPECT_EQ(f->text(), "Ha " + c.composed + "!");
        EXPECT_EQ(f->markedText(), "");
    }
}

TEST_F(SdlInputTest, AClickWithShiftHeldExtendsAFieldsSelection)
{
    // A secure field's selection is no primary selection, which SDL's dummy
    // driver would keep a copy of past its end.
    auto f = field("abcdef");
    f->setSecureTextEntry(true);
    ASSERT_TRUE(f->becomeFirstResponder());
    auto click = [&] {
        button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 21, 35);  // before the "a"
        button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 21, 35);
        time.advanceMs(1000);  // the next click one of its own
    };
    key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
    click();
    EXPECT_EQ(f->selectionStart(), 0u);
    EXPECT_EQ(f->selectionLength(), 6u) << "from the caret at the end";
    key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_NONE, SDL_KEYUP);
    click();
    EXPECT_EQ(f->caretPosition(), 0u);
    EXPECT_EQ(f->selectionLength(), 0u) << "Shift let go";
}

TEST_F(SdlInputTest, TextInputIsOnOnlyWhileSomethingThatTakesTypedTextHasTheFocus)
{
    EXPECT_FALSE(SDL_IsTextInputActive()) << "nothing has the focus yet";
    auto f = field("");
    ASSERT_TRUE(f->becomeFirstResponder());
    EXPECT_TRUE(SDL_IsTextInputActive());
    // A responder of keys alone (a player's screen) takes no typed text.
    struct KeysOnly : ui::View {
        using View::View;
        bool canBecomeFirstResponder() const override { return true; }
    };
    auto keysOnly = ui::View::make<KeysOnly>(gfx::Rect{0, 100, 50, 50});
    w().addSubview(keysOnly);
    ASSERT_TRUE(keysOnly->becomeFirstResponder());
    EXPECT_FALSE(SDL_IsTextInputActive());
    ASSERT_TRUE(f->becomeFirstResponder());
    EXPECT_TRUE(SDL_IsTextInputActive());
    f->removeFromSuperview();
    EXPECT_FALSE(SDL_IsTextInputActive()) << "the field went with the focus";
}

TEST_F(SdlInputTest, ACompositionShowsInTheFieldAndItsCandidatesGoToTheCaretInWindowPixels)
{
    // A desktop at twice the scale: SDL's window coordinates are pixels, two to a point.
    shown.reset();
    fndtest::ScopedEnvironment scale("GDK_SCALE", "2");
    shown = SdlTestWindow::open({0, 0, 400, 300});
    ASSERT_TRUE(shown && shown->sdl);
    id = SDL_GetWindowID(shown->sdl);
    auto f = field("Ti\xE1\xBA\xBFng ");
    ASSERT_TRUE(f->becomeFirstResponder());
    w().displayIfNeeded();
    auto expectCandidatesAtCaret = [&](const char* when) {
        const gfx::Rect caret = *f->typingRect();
        const gfx::Rect told = backend().textInputRect();
        EXPECT_NEAR(told.x(), caret.x() * 2, 1) << when;
        EXPECT_NEAR(told.y(), caret.y() * 2, 1) << when;
        EXPECT_NEAR(told.height(), caret.height() * 2, 2) << when;
    };
    expectCandidatesAtCaret("focused");

    auto push = [&](SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        backend().pumpEvents();
        w().displayIfNeeded();
    };
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    edit.edit.windowID = id;
    std::snprintf(edit.edit.text, sizeof edit.edit.text, "%s", "Vi\xE1\xBB\x87t");
    edit.edit.start = 2;  // characters, not bytes
    push(edit);
    EXPECT_EQ(f->markedText(), "Vi\xE1\xBB\x87t");
    expectCandidatesAtCaret("composing");
    const float composingX = backend().textInputRect().x();

    // Past 32 bytes the composition comes whole in the extended event, its text SDL's to free.
    const std::string longer = "Vi\xE1\xBB\x87t l\xC3\xA0 ng\xC3\xB4n ng\xE1\xBB\xAF c\xE1\xBB\xA7" "a ch\xC3\xBAng t\xC3\xB4i";
    ASSERT_GT(longer.size(), sizeof edit.edit.text);
    SDL_Event ext{};
    ext.type = SDL_TEXTEDITING_EXT;
    ext.editExt.windowID = id;
    ext.editExt.text = SDL_strdup(longer.c_str());
    ext.editExt.start = 4;
    push(ext);
    EXPECT_EQ(f->markedText(), longer);
    EXPECT_GT(backend().textInputRect().x(), composingX) << "the caret moved on in the composition";

    SDL_Event commit{};
    commit.type = SDL_TEXTINPUT;
    commit.text.windowID = id;
    std::snprintf(commit.text.text, sizeof commit.text.text, "%s", "Vi\xE1\xBB\x87t");
    push(commit);
    EXPECT_EQ(f->markedText(), "");
    EXPECT_EQ(f->text(), "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t");
    expectCandidatesAtCaret("committed");
}

TEST_F(SdlInputTest, TheMiddleButtonPastesThePrimarySelectionAndNoButtonButTheLeftTaps)
{
    auto b = ui::Button::make(ui::ButtonType::System, {100, 100, 100, 40});
    int presses = 0;
    b->addAction([&](ui::Control&, const ui::Event*) { ++presses; }, ui::ControlEventTouchUpInside);
    w().addSubview(b);
    for (Uint8 which : {Uint8(SDL_BUTTON_RIGHT), Uint8(SDL_BUTTON_MIDDLE), Uint8(SDL_BUTTON_X1)}) {
        button(SDL_MOUSEBUTTONDOWN, which, 150, 120);
        button(SDL_MOUSEBUTTONUP, which, 150, 120);
    }
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(w().activeTouchCount(), 0u);

    // The middle button goes to the view it is pressed on (what it pastes is
    // the desktop's primary selection, none here: SDL's dummy driver would
    // keep a copy of one past its end).
    auto f = field("abc");
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 21, 35);  // before the "a"
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 21, 35);
    EXPECT_TRUE(f->isFirstResponder());
    EXPECT_EQ(f->caretPosition(), 0u);
    EXPECT_EQ(w().activeTouchCount(), 0u);
}

} // namespace
