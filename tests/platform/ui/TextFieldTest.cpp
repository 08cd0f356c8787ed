// A text field edits as a desktop's does: the caret moves by the characters
// a person sees and by words, Shift selects, typing and the delete keys
// replace the selection or one whole character, the clipboard copies, cuts
// and pastes, Ctrl+Z undoes and Ctrl+Y redoes, a click puts the caret where
// it lands, a double click selects a word, a drag what it passes, the middle
// button pastes the selection, an input method's composition shows at the
// caret, and the text scrolls to keep the caret in sight.

#include "UiFixture.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Backend.h"
#include "platform/ui/TextField.h"

#include <cmath>
#include <cstdlib>
#include <variant>

namespace {

using ui::Key;
constexpr unsigned kShift = ui::KeyModifierShift, kCtrl = ui::KeyModifierControl;

ui::KeyEvent Ctrl(char letter, unsigned more = 0)
{
    return {.key = Key::Character, .modifiers = kCtrl | more, .character = letter};
}

// Decomposed, as names made on some systems carry it: e and i with their tone marks apart.
const std::string kVietnamese = "Tie\xCC\x82\xCC\x81ng Vie\xCC\xA3\xCC\x82t";

class TextFieldTest : public UiFixture {
protected:
    std::shared_ptr<ui::TextField> editing(const std::string& text, float width = 300)
    {
        auto f = ui::View::make<ui::TextField>(gfx::Rect{100, 100, width, 31});
        f->setFont(gfx::Font::systemFont(17));
        f->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        f->setText(text);
        window->addSubview(f);
        EXPECT_TRUE(f->becomeFirstResponder());
        return f;
    }
    // Where the caret at the byte offset stands, in window coordinates.
    gfx::Point caretPoint(const ui::TextField& f, size_t index)
    {
        gfx::Rect box = f.textRectForBounds(f.bounds());
        float x = box.x() + gfx::LineOffsetOfIndex(f.font(), f.text(), index) - f.textScrollOffset();
        return f.convertPointToView({x, box.midY()}, nullptr);
    }
};

TEST_F(TextFieldTest, KeysMoveTheCaretSelectAndEditWholeCharacters)
{
    using Step = std::variant<std::string, ui::KeyEvent>;  // typed text or a key
    const ui::KeyEvent left{Key::Left}, right{Key::Right}, home{Key::Home}, end{Key::End},
        backspace{Key::Backspace}, del{Key::Delete}, shiftLeft{Key::Left, kShift}, shiftRight{Key::Right, kShift},
        shiftHome{Key::Home, kShift}, ctrlLeft{Key::Left, kCtrl}, ctrlRight{Key::Right, kCtrl},
        ctrlBackspace{Key::Backspace, kCtrl}, ctrlDelete{Key::Delete, kCtrl};
    struct Case {
        const char* what;
        std::string text;
        std::vector<Step> steps;
        std::string result;
        size_t caret, selectionStart, selectionLength;
        bool secure = false;
    } cases[] = {
        {"typing goes after the text set", "Moon", {std::string(" River")}, "Moon River", 10, 10, 0},
        {"typing goes in at the caret", "abcd", {left, left, std::string("X")}, "abXcd", 3, 3, 0},
        {"Home and End", "bc", {home, std::string("a"), end, std::string("d")}, "abcd", 4, 4, 0},
        {"Shift extends and typing replaces the selection", "hello", {shiftLeft, shiftLeft, std::string("p")}, "help", 4, 4, 0},
        {"Left ends a selection at its start", "hello", {shiftHome, left}, "hello", 0, 0, 0},
        {"Right ends a selection at its end", "hello", {home, shiftRight, shiftRight, right}, "hello", 2, 2, 0},
        {"a selection reaches back from the caret", "hello", {left, shiftHome}, "hello", 0, 0, 4},
        {"Ctrl+A selects everything", "hello", {home, Ctrl('a')}, "hello", 5, 0, 5},
        {"Backspace and Delete remove the selection", "hello", {Ctrl('a'), backspace}, "", 0, 0, 0},
        {"Delete removes the selection", "hello", {shiftLeft, shiftLeft, del}, "hel", 3, 3, 0},
        // a, é (2 bytes), € (3 bytes), a face (4 bytes)
        {"Backspace removes one whole character", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {backspace},
         "a\xC3\xA9\xE2\x82\xAC", 6, 6, 0},
        {"Delete removes one whole character", "a\xC3\xA9\xE2\x82\xAC", {home, right, del}, "a\xE2\x82\xAC", 1, 1, 0},
        {"the caret steps over whole characters", "\xC3\xA9\xE2\x82\xAC", {home, shiftRight}, "\xC3\xA9\xE2\x82\xAC", 2, 0, 2},
        {"nothing before the start or after the end", "ab", {home, backspace, end, del}, "ab", 2, 2, 0},
        {"Ctrl+Left and Ctrl+Right go by words", "one two  three", {ctrlLeft, ctrlLeft, ctrlRight}, "one two  three", 7, 7, 0},
        {"line breaks and controls do not go into one line", "", {std::string("a\nb\tc\x01\x7F")}, "a b c", 5, 5, 0},
        // What a person sees as one character is one step, whatever it is made of.
        {"the caret steps over a letter with its marks", kVietnamese, {home, right, right, right}, kVietnamese, 7, 7, 0},
        {"Backspace takes a Latin letter with its marks", kVietnamese, {backspace, backspace},
         "Tie\xCC\x82\xCC\x81ng Vi", 12, 12, 0},
        {"Delete takes a letter with its marks", kVietnamese, {left, left, del}, "Tie\xCC\x82\xCC\x81ng Vit", 12, 12, 0},
        // a, thumbs up with a skin tone, b
        {"an emoji with its modifier is one step", "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "b", {home, right, right},
         "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "b", 9, 9, 0},
        {"Backspace takes an emoji with its modifier", "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "b", {left, backspace},
         "ab", 1, 1, 0},
        // man, zero-width joiner, woman, joiner, girl: one family
        {"Backspace takes a joined emoji whole",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", {backspace}, "", 0, 0, 0},
        // Hangul spelt in jamo: two syllables of three each; Backspace takes one jamo, as Korean typists expect.
        {"a syllable of jamo is one step, and Backspace takes its last jamo",
         "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB\xE1\x84\x80\xE1\x85\xB3\xE1\x86\xAF", {left, backspace},
         "\xE1\x84\x92\xE1\x85\xA1\xE1\x84\x80\xE1\x85\xB3\xE1\x86\xAF", 6, 6, 0},
        {"Ctrl+Right and Ctrl+Left stop at the words on either side of punctuation", "foo.bar, baz",
         {home, ctrlRight, ctrlRight, ctrlLeft}, "foo.bar, baz", 4, 4, 0},
        {"a secure field's word steps go to its ends", "ab cd", {ctrlLeft, ctrlRight, ctrlLeft}, "ab cd", 0, 0, 0, true},
        // With Ctrl the delete keys take a word, as far as Ctrl+Left and Ctrl+Right go.
        {"Ctrl+Backspace deletes the word before the caret", "one two three", {ctrlBackspace}, "one two ", 8, 8, 0},
        {"Ctrl+Backspace deletes back to the word's start", "one two", {left, ctrlBackspace, ctrlBackspace}, "o", 0, 0, 0},
        {"Ctrl+Delete deletes the word after the caret", "one two", {home, ctrlDelete, ctrlDelete}, "", 0, 0, 0},
        {"Ctrl+Delete deletes to the word's end", "foo.bar baz", {home, right, ctrlDelete}, "f.bar baz", 1, 1, 0},
        {"Ctrl+Backspace takes the selection alone", "one two", {shiftLeft, ctrlBackspace}, "one tw", 6, 6, 0},
        {"Ctrl+Backspace in a secure field deletes to its start", "ab cd", {left, ctrlBackspace}, "d", 0, 0, 0, true},
        {"Ctrl+Delete in a secure field deletes to its end", "ab cd", {home, right, ctrlDelete}, "a", 1, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = editing(c.text);
        f->setSecureTextEntry(c.secure);
        for (const Step& step : c.steps) {
            if (auto* typed = std::get_if<std::string>(&step)) EXPECT_TRUE(driver->type(*typed));
            else EXPECT_TRUE(driver->pressKey(std::get<ui::KeyEvent>(step)));
        }
        EXPECT_EQ(f->text(), c.result);
        EXPECT_EQ(f->caretPosition(), c.caret);
        EXPECT_EQ(f->selectionStart(), c.selectionStart);
        EXPECT_EQ(f->selectionLength(), c.selectionLength);
        f->removeFromSuperview();
    }
}

TEST_F(TextFieldTest, TheClipboardCopiesCutsAndPastesButNeverOutOfASecureField)
{
    ui::Backend& clipboard = window->backend() ? *window->backend() : ui::CurrentBackend();
    auto f = editing("Moon River");
    driver->pressKey(Ctrl('a'));
    driver->pressKey(Ctrl('c'));
    EXPECT_EQ(clipboard.clipboardText(), "Moon River");
    EXPECT_EQ(f->text(), "Moon River");
    driver->pressKey({Key::End});
    for (int i = 0; i < 5; ++i) driver->pressKey({Key::Left, kShift});
    driver->pressKey(Ctrl('x'));
    EXPECT_EQ(clipboard.clipboardText(), "River");
    EXPECT_EQ(f->text(), "Moon ");
    driver->pressKey({Key::Home});
    driver->pressKey(Ctrl('v'));
    EXPECT_EQ(f->text(), "RiverMoon ");
    EXPECT_EQ(f->caretPosition(), 5u);
    // What comes from elsewhere is made one line of valid text.
    clipboard.setClipboardText("two\nlines\xFF");
    driver->pressKey(Ctrl('a'));
    driver->pressKey(Ctrl('v'));
    EXPECT_EQ(f->text(), "two lines\xEF\xBF\xBD");

    auto secret = editing("hunter2");
    secret->setSecureTextEntry(true);
    clipboard.setClipboardText("kept");
    driver->pressKey(Ctrl('a'));
    driver->pressKey(Ctrl('c'));
    driver->pressKey(Ctrl('x'));
    EXPECT_EQ(clipboard.clipboardText(), "kept");
    EXPECT_EQ(secret->text(), "hunter2");
    driver->pressKey(Ctrl('v'));
    EXPECT_EQ(secret->text(), "kept");
}

TEST_F(TextFieldTest, ALongTextScrollsToKeepTheCaretInSight)
{
    const std::string name = "A very long name for a song that does not fit";
    auto f = editing("", 160);
    for (char c : name) driver->type(std::string(1, c));
    const gfx::Rect box = f->convertRectToView(f->textRectForBounds(f->bounds()), nullptr);
    auto inSight = [&](size_t index) {
        const float x = caretPoint(*f, index).x;
        return x >= box.minX() && x <= box.maxX();
    };
    EXPECT_GT(f->textScrollOffset(), 0);
    EXPECT_TRUE(inSight(name.size())) << "the end, where the typing goes";
    EXPECT_FALSE(inSight(0));
    if (const char* dir = std::getenv("ORV_PNG_DIR")) driver->renderPNG(std::string(dir) + "/text-field-scrolled.png");
    driver->pressKey({Key::Home});
    EXPECT_EQ(f->textScrollOffset(), 0);
    driver->pressKey({Key::Backspace});  // nothing before the caret: nothing unseen goes
    EXPECT_EQ(f->text(), name);
    driver->pressKey({Key::End});
    EXPECT_TRUE(inSight(name.size()));
    // Deleting scrolls back: no empty room after the end while text is hidden on the left.
    for (int i = 0; i < 30; ++i) driver->pressKey({Key::Backspace});
    EXPECT_EQ(f->textScrollOffset(), 0);
}

TEST_F(TextFieldTest, AClickPutsTheCaretWhereItLands)
{
    auto f = editing("abcdef");
    driver->tap(caretPoint(*f, 3));
    EXPECT_EQ(f->caretPosition(), 3u);
    driver->pressKey({Key::Left, kShift});
    driver->advanceMs(1000);  // a click of its own, not the second of a double click
    driver->tap(caretPoint(*f, 5));
    EXPECT_EQ(f->caretPosition(), 5u);
    EXPECT_EQ(f->selectionLength(), 0u) << "a click ends the selection";
    // The first click into a field that is not edited starts the editing there.
    window->endEditing(true);
    driver->advanceMs(1000);
    driver->tap(caretPoint(*f, 1));
    EXPECT_TRUE(f->isFirstResponder());
    EXPECT_EQ(f->caretPosition(), 1u);
    // In a scrolled field too: where the text is shown, not where it would be unscrolled.
    auto scrolled = editing("A very long name for a song that does not fit", 160);
    ASSERT_GT(scrolled->textScrollOffset(), 0);
    const size_t near = scrolled->text().size() - 3;
    driver->advanceMs(1000);
    driver->tap(caretPoint(*scrolled, near));
    EXPECT_EQ(scrolled->caretPosition(), near);
}

TEST_F(TextFieldTest, AClickWithShiftExtendsTheSelectionFromItsAnchor)
{
    ui::Backend& desktop = window->backend() ? *window->backend() : ui::CurrentBackend();
    auto f = editing("abcdef");
    auto selected = [&] { return f->text().substr(f->selectionStart(), f->selectionLength()); };
    driver->tap(caretPoint(*f, 2));
    driver->advanceMs(1000);
    driver->tap(caretPoint(*f, 5), 1, kShift);
    EXPECT_EQ(selected(), "cde");
    EXPECT_EQ(f->caretPosition(), 5u);
    EXPECT_EQ(desktop.primarySelectionText(), "cde");
    driver->advanceMs(1000);
    driver->tap(caretPoint(*f, 1), 1, kShift);
    EXPECT_EQ(selected(), "b") << "the anchor stays where the selection began";
    EXPECT_EQ(f->caretPosition(), 1u);
    // A drag with Shift extends from the anchor too.
    driver->advanceMs(1000);
    const int finger = driver->touchDown(caretPoint(*f, 4), kShift);
    driver->touchMove(finger, caretPoint(*f, 6));
    driver->touchUp(finger, kShift);
    EXPECT_EQ(selected(), "cdef");
    // Into a field not being edited: from where its caret was.
    window->endEditing(true);
    driver->advanceMs(1000);
    driver->tap(caretPoint(*f, 3), 1, kShift);
    EXPECT_TRUE(f->isFirstResponder());
    EXPECT_EQ(selected(), "def");
}

TEST_F(TextFieldTest, InHebrewOrArabicTheCaretAClickAndASelectionGoByTheTextsDirection)
{
    const std::string hebrew = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d";  // שלום עולם
    const std::string arabic = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd9\x83\xd9\x85";  // مرحبا بكم
    for (const std::string& text : {hebrew, arabic}) {
        SCOPED_TRACE(text);
        auto f = editing(text);
        const gfx::Rect box = f->convertRectToView(f->textRectForBounds(f->bounds()), nullptr);
        const float left = box.x(), right = box.x() + gfx::MeasureLine(f->font(), text);
        // The text reads from the right: its end, where typing goes, is at its left.
        EXPECT_NEAR(f->typingRect()->x(), left, 1) << "the caret after the text set";
        driver->pressKey({Key::Home});
        EXPECT_EQ(f->caretPosition(), 0u);
        EXPECT_NEAR(f->typingRect()->x(), right, 1) << "Home: the text's start";
        driver->pressKey({Key::End});
        EXPECT_EQ(f->caretPosition(), text.size());
        EXPECT_NEAR(f->typingRect()->x(), left, 1) << "End";
        // A click at the left end is at the text's end, one at the right end at its start.
        driver->tap({left + 1, box.midY()});
        EXPECT_EQ(f->caretPosition(), text.size());
        driver->advanceMs(1000);
        driver->tap({right - 1, box.midY()});
        EXPECT_EQ(f->caretPosition(), 0u);
        driver->advanceMs(1000);
        // The last word selected is shown selected at the left, the first word not.
        driver->pressKey({Key::End});
        driver->pressKey({Key::Left, kShift | kCtrl});
        ASSERT_EQ(f->selectionStart(), text.find(' ') + 1);
        window->displayIfNeeded();
        auto image = window->surface().makeImage();
        auto tinted = [&](float x) {
            const gfx::Color c = image->pixelColor(int(x), int(box.y() + 2));
            return c.blue() > c.red() + 0.1f;
        };
        const float word = gfx::MeasureLine(f->font(), text.substr(text.find(' ') + 1));
        EXPECT_TRUE(tinted(left + word / 2)) << "the last word, at the left";
        EXPECT_FALSE(tinted(right - word / 2)) << "the first word, at the right";
        if (const char* dir = std::getenv("ORV_PNG_DIR")) driver->renderPNG(std::string(dir) + "/text-field-right-to-left.png");
        f->removeFromSuperview();
    }
}

TEST_F(TextFieldTest, CtrlZUndoesAnEditARunOfTypingAtATimeAndCtrlYRedoesIt)
{
    auto f = editing("Moon");
    int changes = 0;
    f->addAction([&](ui::Control&, const ui::Event*) { ++changes; }, ui::ControlEventEditingChanged);
    for (const char* letter : {" ", "R", "i", "v", "e", "r"}) driver->type(letter);
    driver->pressKey({Key::Backspace});
    driver->pressKey({Key::Backspace});
    driver->pressKey(Ctrl('a'));
    driver->pressKey(Ctrl('x'));
    ASSERT_EQ(f->text(), "");
    struct Step {
        ui::KeyEvent key;
        const char* text;
        size_t selectionStart, selectionLength;
    } steps[] = {
        {Ctrl('z'), "Moon Riv", 0, 8},  // the cut, with what was selected
        {Ctrl('z'), "Moon River", 10, 0},  // the two Backspaces in a row
        {Ctrl('z'), "Moon", 4, 0},  // the typing in a row
        {Ctrl('z'), "Moon", 4, 0},  // what was set is where the history begins
        {Ctrl('z', kShift), "Moon River", 10, 0},
        {Ctrl('y'), "Moon Riv", 0, 8},  // as it stood before it was undone
    };
    for (const Step& step : steps) {
        driver->pressKey(step.key);
        EXPECT_EQ(f->text(), step.text);
        EXPECT_EQ(f->selectionStart(), step.selectionStart) << step.text;
        EXPECT_EQ(f->selectionLength(), step.selectionLength) << step.text;
    }
    EXPECT_EQ(changes, 6 + 2 + 1 + 3 + 2) << "an undone or redone edit is heard as an edit";
    // A new edit drops what could be redone; a caret move ends a run of typing.
    driver->pressKey({Key::End});
    driver->type("a");
    driver->pressKey(Ctrl('y'));
    EXPECT_EQ(f->text(), "Moon Riva");
    driver->pressKey({Key::Left});
    driver->type("n");
    driver->pressKey(Ctrl('z'));
    EXPECT_EQ(f->text(), "Moon Riva");

    // A secure field keeps no earlier states: they are secrets too.
    auto secret = editing("");
    secret->setSecureTextEntry(true);
    driver->type("hunter2");
    driver->pressKey(Ctrl('a'));
    driver->pressKey({Key::Backspace});
    driver->pressKey(Ctrl('z'));
    EXPECT_EQ(secret->text(), "");
}

TEST_F(TextFieldTest, TheMouseSelectsAWordByDoubleClickAllByTripleClickAndWhatADragPasses)
{
    ui::Backend& desktop = window->backend() ? *window->backend() : ui::CurrentBackend();
    auto f = editing(kVietnamese + " ok");
    const size_t viet = kVietnamese.find('V');
    auto selected = [&] { return f->text().substr(f->selectionStart(), f->selectionLength()); };
    const gfx::Point inViet = caretPoint(*f, viet + 2);

    driver->tap(inViet, 2);
    EXPECT_EQ(selected(), kVietnamese.substr(viet)) << "the word, its marks and all";
    EXPECT_EQ(desktop.primarySelectionText(), selected()) << "a selection is the primary selection";
    if (const char* dir = std::getenv("ORV_PNG_DIR")) driver->renderPNG(std::string(dir) + "/text-field-word-selected.png");
    driver->advanceMs(1000);
    driver->tap(inViet, 3);
    EXPECT_EQ(selected(), f->text());
    driver->advanceMs(1000);
    driver->tap(inViet);
    EXPECT_EQ(f->selectionLength(), 0u) << "a single click puts the caret down";
    driver->advanceMs(1000);
    driver->drag(caretPoint(*f, viet), caretPoint(*f, f->text().size()));
    EXPECT_EQ(selected(), kVietnamese.substr(viet) + " ok");
    EXPECT_EQ(f->caretPosition(), f->text().size()) << "the caret follows the drag";

    // A drag into a field not being edited begins the editing.
    window->endEditing(true);
    driver->advanceMs(1000);
    driver->drag(caretPoint(*f, f->text().size()), caretPoint(*f, viet));
    EXPECT_TRUE(f->isFirstResponder());
    EXPECT_EQ(selected(), kVietnamese.substr(viet) + " ok");

    // Nothing leaves a secure field this way.
    auto secret = editing("hunter2 hunter3");
    secret->setSecureTextEntry(true);
    driver->advanceMs(1000);
    driver->tap(caretPoint(*secret, 2), 2);
    EXPECT_EQ(secret->selectionLength(), secret->text().size()) << "a secure field shows no words";
    EXPECT_EQ(desktop.primarySelectionText(), kVietnamese.substr(viet) + " ok");
}

TEST_F(TextFieldTest, TheMiddleButtonPastesThePrimarySelectionWhereItIsPressed)
{
    ui::Backend& desktop = window->backend() ? *window->backend() : ui::CurrentBackend();
    desktop.setPrimarySelectionText("Hello\nworld ");
    auto f = editing("abc");
    EXPECT_TRUE(driver->middleClick(caretPoint(*f, 1)));
    EXPECT_EQ(f->text(), "aHello world bc") << "one line, where the button was pressed";
    EXPECT_EQ(f->caretPosition(), 13u);
    driver->pressKey(Ctrl('z'));
    EXPECT_EQ(f->text(), "abc") << "one edit";
    // Into a field not being edited: it is edited from then on.
    auto other = editing("");
    window->endEditing(true);
    EXPECT_TRUE(driver->middleClick(caretPoint(*other, 0)));
    EXPECT_TRUE(other->isFirstResponder());
    EXPECT_EQ(other->text(), "Hello world ");
}

TEST_F(TextFieldTest, AnInputMethodsCompositionShowsUnderlinedAtTheCaretUntilItIsCommitted)
{
    const std::string vie = "Vi\xE1\xBB\x87";  // on its way to "Việt"
    auto f = editing("Tie\xCC\x82\xCC\x81ng  ok");
    for (int i = 0; i < 3; ++i) driver->pressKey({Key::Left});
    // Dark pixels along the underline's row, from one x to another.
    const gfx::Rect box = f->convertRectToView(f->textRectForBounds(f->bounds()), nullptr);
    auto underlined = [&](float from, float to) {
        const int y = int(std::lround(box.y() + f->font().ascender() + 2));
        auto image = window->surface().makeImage();
        int dark = 0;
        for (int x = int(std::ceil(from)); x < int(to); ++x) dark += image->pixelColor(x, y).red() < 0.5f;
        return dark;
    };
    const float at = caretPoint(*f, f->caretPosition()).x, before = caretPoint(*f, 7).x;  // the caret, and "Tiế"'s end
    const float viEnd = at + gfx::MeasureLine(f->font(), "Vi");

    EXPECT_TRUE(driver->compose(vie, 2));
    EXPECT_EQ(f->markedText(), vie);
    EXPECT_EQ(f->text(), "Tie\xCC\x82\xCC\x81ng  ok") << "not part of the text yet";
    EXPECT_GE(underlined(at + 1, viEnd - 1), int(viEnd - at) - 3) << "underlined";
    EXPECT_EQ(underlined(box.x(), before), 0) << "the text before it is not";
    ASSERT_TRUE(f->typingRect());
    EXPECT_NEAR(f->typingRect()->x(), viEnd, 1.5) << "the caret, where the candidates go, stands inside it";
    if (const char* dir = std::getenv("ORV_PNG_DIR")) driver->renderPNG(std::string(dir) + "/text-field-composing.png");

    // What is committed takes the composition's place.
    driver->compose(vie + "t");
    driver->type(vie + "t");
    EXPECT_EQ(f->markedText(), "");
    EXPECT_EQ(f->text(), "Tie\xCC\x82\xCC\x81ng Vi\xE1\xBB\x87t ok");
    EXPECT_EQ(underlined(at + 1, viEnd - 1), 0);
    // Given up, or the field left: gone without a trace.
    driver->compose("abc");
    driver->compose("");
    EXPECT_EQ(f->markedText(), "");
    driver->compose("abc");
    window->endEditing(true);
    EXPECT_EQ(f->markedText(), "");
    EXPECT_EQ(f->text(), "Tie\xCC\x82\xCC\x81ng Vi\xE1\xBB\x87t ok");
}

} // namespace
