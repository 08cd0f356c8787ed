#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf8.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

// The clear button's square at the right end of the field.
static constexpr float kClearButtonSize = 19;
static constexpr float kTextInset = 7;
static constexpr float kCaretWidth = 2;

static bool IsSpace(char c) { return c == ' '; }

// One line of text: line breaks and tabs become spaces, other control
// characters go, and what is not UTF-8 becomes replacement characters.
static std::string OneLine(const std::string& typed)
{
    std::string out;
    for (char c : fnd::MakeValidUtf8(typed)) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\r' || c == '\t') out += ' ';
        else if (b >= 0x20 && b != 0x7F) out += c;
    }
    return out;
}

TextField::TextField(gfx::Rect frame) : Control(frame) { setOpaque(false); }

void TextField::setText(std::string t)
{
    const bool changed = t != mText;
    mText = std::move(t);
    mCaret = mAnchor = mText.size();
    if (mEditing) revealCaret();
    else mScroll = 0;
    if (changed) setNeedsDisplay();
}
void TextField::setPlaceholder(std::string p) { setDrawn(mPlaceholder, std::move(p)); }
void TextField::setFont(const gfx::Font& f) { setDrawn(mFont, f); }
void TextField::setTextColor(const gfx::Color& c) { setDrawn(mColor, c); }
void TextField::setTextAlignment(gfx::TextAlignment a) { setDrawn(mAlignment, a); }
void TextField::setBorderStyle(TextBorderStyle s) { setDrawn(mBorder, s); }
void TextField::setClearButtonMode(TextFieldViewMode m) { setDrawn(mClearMode, m); }
void TextField::setSecureTextEntry(bool on) { setDrawn(mSecure, on); }

void TextField::selectAll()
{
    mAnchor = 0;
    mCaret = mText.size();
    revealCaret();
    setNeedsDisplay();
}

bool TextField::clearButtonShown() const
{
    if (mText.empty()) return false;
    switch (mClearMode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::WhileEditing: return mEditing;
    case TextFieldViewMode::UnlessEditing: return !mEditing;
    case TextFieldViewMode::Always: return true;
    }
    return false;
}

gfx::Rect TextField::clearButtonRect() const
{
    gfx::Rect b = bounds();
    return {b.maxX() - kClearButtonSize - 6, b.midY() - kClearButtonSize / 2, kClearButtonSize, kClearButtonSize};
}

bool TextField::canResignFirstResponder() const { return !mDelegate || mDelegate->textFieldShouldEndEditing(const_cast<TextField&>(*this)); }

void TextField::firstResponderChanged(bool isFirst)
{
    auto keep = shared_from_this();
    mEditing = isFirst;
    // A selection belongs to one editing; the caret stays where it was.
    mAnchor = mCaret;
    if (isFirst) revealCaret();
    setNeedsDisplay();
    if (isFirst) {
        if (window()) Keyboard::show(*window());
        if (mDelegate) mDelegate->textFieldDidBeginEditing(*this);
        sendActionsForControlEvents(ControlEventEditingDidBegin);
    } else {
        if (window()) Keyboard::hide(*window());
        if (mDelegate) mDelegate->textFieldDidEndEditing(*this);
        sendActionsForControlEvents(ControlEventEditingDidEnd);
    }
}

// ------------------------------------------------------------------ editing

bool TextField::replace(size_t start, size_t count, const std::string& with)
{
    start = std::min(start, mText.size());
    count = std::min(count, mText.size() - start);
    if (count == 0 && with.empty()) return true;
    if (mDelegate && !mDelegate->textFieldShouldChangeCharacters(*this, start, count, with)) return false;
    mText.replace(start, count, with);
    mCaret = mAnchor = start + with.size();
    revealCaret();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    fnd::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
    return true;
}

bool TextField::replaceSelection(const std::string& with) { return replace(selectionStart(), selectionLength(), with); }

void TextField::insertText(const std::string& text)
{
    if (!mEditing) return;
    const std::string line = OneLine(text);
    if (!line.empty()) replaceSelection(line);
}

void TextField::moveCaret(size_t to, bool extend)
{
    mCaret = std::min(to, mText.size());
    if (!extend) mAnchor = mCaret;
    revealCaret();
    setNeedsDisplay();
}

// Words are what lies between spaces; a secure field shows none, so a word
// step there goes to the end.
size_t TextField::wordBefore(size_t i) const
{
    if (mSecure) return 0;
    while (i > 0 && IsSpace(mText[i - 1])) --i;
    while (i > 0 && !IsSpace(mText[i - 1])) --i;
    return i;
}

size_t TextField::wordAfter(size_t i) const
{
    if (mSecure) return mText.size();
    while (i < mText.size() && IsSpace(mText[i])) ++i;
    while (i < mText.size() && !IsSpace(mText[i])) ++i;
    return i;
}

Backend& TextField::backend() const { return window() && window()->backend() ? *window()->backend() : CurrentBackend(); }

void TextField::copySelection() const
{
    if (mSecure || selectionLength() == 0) return;
    backend().setClipboardText(mText.substr(selectionStart(), selectionLength()));
}

// Return ends the field's part when the delegate lets it; the key then goes
// on to the dialog around the field (its default button).
bool TextField::returnPressed()
{
    if (mDelegate && !mDelegate->textFieldShouldReturn(*this)) return true;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
    return false;
}

bool TextField::keyDown(const KeyEvent& key)
{
    if (!mEditing) return false;
    auto keep = shared_from_this();
    const bool extend = key.shift();
    const bool selection = selectionLength() > 0;
    switch (key.key) {
    case Key::Left:
        if (selection && !extend) moveCaret(selectionStart(), false);
        else moveCaret(key.control() ? wordBefore(mCaret) : fnd::PreviousCharacter(mText, mCaret), extend);
        return true;
    case Key::Right:
        if (selection && !extend) moveCaret(selectionStart() + selectionLength(), false);
        else moveCaret(key.control() ? wordAfter(mCaret) : fnd::NextCharacter(mText, mCaret), extend);
        return true;
    case Key::Home: moveCaret(0, extend); return true;
    case Key::End: moveCaret(mText.size(), extend); return true;
    case Key::Backspace:
        if (selection) replaceSelection("");
        else replace(fnd::PreviousCharacter(mText, mCaret), mCaret - fnd::PreviousCharacter(mText, mCaret), "");
        return true;
    case Key::Delete:
        if (selection) replaceSelection("");
        else replace(mCaret, fnd::NextCharacter(mText, mCaret) - mCaret, "");
        return true;
    case Key::Return: return returnPressed();
    default: break;
    }
    if (key.isControlLetter('a')) {
        selectAll();
        return true;
    }
    if (key.isControlLetter('c')) {
        copySelection();
        return true;
    }
    if (key.isControlLetter('x')) {
        if (mSecure) return true;
        copySelection();
        replaceSelection("");
        return true;
    }
    if (key.isControlLetter('v')) {
        insertText(backend().clipboardText());
        return true;
    }
    // The text of a typing key arrives apart; the key itself is the field's
    // (a space typed is no command for the screens behind it).
    return key.types();
}

// ---------------------------------------------------------------- the caret

std::string TextField::shownText() const { return mSecure ? std::string(fnd::CharacterCount(mText), '*') : mText; }

size_t TextField::shownIndex(size_t i) const
{
    return mSecure ? fnd::CharacterCount(std::string_view(mText).substr(0, std::min(i, mText.size()))) : i;
}

size_t TextField::textIndex(size_t shown) const
{
    if (!mSecure) return std::min(shown, mText.size());
    size_t i = 0;
    for (size_t n = 0; n < shown && i < mText.size(); ++n) i = fnd::NextCharacter(mText, i);
    return i;
}

// The scroll keeps the caret inside the text rectangle and leaves no room
// after the text's end; text that fits does not scroll.
void TextField::revealCaret()
{
    const float width = textRectForBounds(bounds()).width();
    const std::string shown = shownText();
    const float textWidth = gfx::MeasureLine(mFont, shown);
    if (textWidth + kCaretWidth <= width) {
        mScroll = 0;
        return;
    }
    const float caret = gfx::LineOffsetOfIndex(mFont, shown, shownIndex(mCaret));
    mScroll = std::clamp(mScroll, caret + kCaretWidth - width, caret);
    mScroll = std::clamp(mScroll, 0.0f, textWidth + kCaretWidth - width);
}

float TextField::textOriginX(const gfx::Rect& box) const
{
    const float room = box.width() - gfx::MeasureLine(mFont, shownText()) - kCaretWidth;
    if (room < 0) return box.x() - mScroll;
    switch (mAlignment) {
    case gfx::TextAlignment::Left: return box.x();
    case gfx::TextAlignment::Center: return box.x() + room / 2;
    case gfx::TextAlignment::Right: return box.x() + room;
    }
    return box.x();
}

// ---------------------------------------------------------------- touches

void TextField::touchesEnded(const TouchSet& touches, const Event* event)
{
    const gfx::Point at = touches.empty() ? gfx::Point{} : touches.front()->locationInView(this);
    bool inside = !touches.empty() && bounds().contains(at);
    bool onClear = inside && clearButtonShown() && clearButtonRect().insetBy(-6, -6).contains(at);
    Control::touchesEnded(touches, event);
    if (!inside || !isEnabled()) return;
    if (onClear) {
        if (!mDelegate || mDelegate->textFieldShouldClear(*this)) replace(0, mText.size(), "");
        return;
    }
    if (!mEditing && (!mDelegate || mDelegate->textFieldShouldBeginEditing(*this))) becomeFirstResponder();
    if (!mEditing) return;
    const gfx::Rect box = textRectForBounds(bounds());
    moveCaret(textIndex(gfx::LineIndexAtOffset(mFont, shownText(), at.x - textOriginX(box))), false);
}

gfx::Rect TextField::textRectForBounds(gfx::Rect b) const
{
    float right = clearButtonShown() ? clearButtonRect().minX() - 4 : b.maxX() - kTextInset;
    return {b.x() + kTextInset, b.midY() - mFont.lineHeight() / 2, std::max(0.0f, right - b.x() - kTextInset),
            mFont.lineHeight()};
}

gfx::Size TextField::sizeThatFits(gfx::Size size) const
{
    return {size.width, std::ceil(mFont.lineHeight()) + 2 * kTextInset};
}

void TextField::drawRect(gfx::Context& cx, gfx::Rect)
{
    gfx::Rect b = bounds();
    switch (mBorder) {
    case TextBorderStyle::None: break;
    case TextBorderStyle::Line:
        cx.setStrokeColor(gfx::Color::black());
        cx.setLineWidth(1);
        cx.strokeRect(b.insetBy(0.5f, 0.5f));
        break;
    case TextBorderStyle::Bezel:
    case TextBorderStyle::RoundedRect:
        cx.setFillColor(gfx::Color::white());
        cx.beginPath();
        cx.addRoundedRect(b.insetBy(0.5f, 0.5f), mBorder == TextBorderStyle::RoundedRect ? 5 : 0);
        cx.fillPath();
        cx.setStrokeColor(gfx::Color::white(0.8f));
        cx.setLineWidth(1);
        cx.beginPath();
        cx.addRoundedRect(b.insetBy(0.5f, 0.5f), mBorder == TextBorderStyle::RoundedRect ? 5 : 0);
        cx.strokePath();
        break;
    }
    // The rectangle may have changed since the last edit (a resize, the clear button).
    if (mEditing) revealCaret();
    gfx::Rect box = textRectForBounds(b);
    const std::string shown = shownText();
    if (shown.empty() && !mPlaceholder.empty())
        gfx::DrawTextBox(cx, mFont, mPlaceholder, box, gfx::Color::white(0.7f),
                         gfx::TextBoxStyle{mAlignment, gfx::LineBreak::Clip, 1});
    const float origin = textOriginX(box);
    auto xOf = [&](size_t textIndex) { return origin + gfx::LineOffsetOfIndex(mFont, shown, shownIndex(textIndex)); };
    cx.saveGState();
    cx.clipToRect({box.x(), b.y(), box.width() + kCaretWidth, b.height()});
    if (mEditing && selectionLength() > 0) {
        const float from = xOf(selectionStart()), to = xOf(selectionStart() + selectionLength());
        cx.setFillColor(tintColor().withAlpha(0.3f));
        cx.fillRect({from, box.y(), to - from, box.height()});
    }
    gfx::DrawLine(cx, mFont, shown, {origin, box.y()}, isEnabled() ? mColor : mColor.withAlpha(0.45f));
    if (mEditing && selectionLength() == 0) {
        cx.setFillColor(tintColor());
        cx.fillRect({xOf(mCaret), box.y(), kCaretWidth, box.height()});
    }
    cx.restoreGState();
    if (clearButtonShown()) {
        gfx::Rect c = clearButtonRect();
        cx.setFillColor(gfx::Color::white(0.7f));
        cx.fillEllipseInRect(c);
        cx.setStrokeColor(gfx::Color::white());
        cx.setLineWidth(1.5f);
        cx.beginPath();
        cx.moveTo(c.minX() + 6, c.minY() + 6);
        cx.lineTo(c.maxX() - 6, c.maxY() - 6);
        cx.moveTo(c.maxX() - 6, c.minY() + 6);
        cx.lineTo(c.minX() + 6, c.maxY() - 6);
        cx.strokePath();
    }
}

} // namespace ui
