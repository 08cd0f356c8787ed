// A text field edits as a desktop's does: the caret moves by character and
// word, Shift selects, typing and the delete keys replace the selection or
// one whole character, the clipboard copies, cuts and pastes, a click puts
// the caret where it lands, and the text scrolls to keep the caret in sight.

#include "UiFixture.h"

#include "platform/graphics/Text.h"
#include "platform/ui/Backend.h"
#include "platform/ui/TextField.h"

#include <variant>

namespace {

using ui::Key;
constexpr unsigned kShift = ui::KeyModifierShift, kCtrl = ui::KeyModifierControl;

ui::KeyEvent Ctrl(char letter) { return {.key = Key::Character, .modifiers = kCtrl, .character = letter}; }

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
        shiftHome{Key::Home, kShift}, ctrlLeft{Key::Left, kCtrl}, ctrlRight{Key::Right, kCtrl};
    struct Case {
        const char* what;
        std::string text;
        std::vector<Step> steps;
        std::string result;
        size_t caret, selectionStart, selectionLength;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = editing(c.text);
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
    driver->tap(caretPoint(*f, 5));
    EXPECT_EQ(f->caretPosition(), 5u);
    EXPECT_EQ(f->selectionLength(), 0u) << "a click ends the selection";
    // The first click into a field that is not edited starts the editing there.
    window->endEditing(true);
    driver->tap(caretPoint(*f, 1));
    EXPECT_TRUE(f->isFirstResponder());
    EXPECT_EQ(f->caretPosition(), 1u);
    // In a scrolled field too: where the text is shown, not where it would be unscrolled.
    auto scrolled = editing("A very long name for a song that does not fit", 160);
    ASSERT_GT(scrolled->textScrollOffset(), 0);
    const size_t near = scrolled->text().size() - 3;
    driver->tap(caretPoint(*scrolled, near));
    EXPECT_EQ(scrolled->caretPosition(), near);
}

} // namespace
