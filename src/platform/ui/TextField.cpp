#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf8.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/TextBoundaries.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ui {

// The clear button's square at the right end of the field.
static constexpr float kClearButtonSize = 19;
static constexpr float kTextInset = 7;
static constexpr float kCaretWidth = 2;
// The composition's underline, below the baseline.
static constexpr float kUnderlineGap = 2, kUnderlineWidth = 1;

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
    mUndo.clear();
    mRedo.clear();
    mRun.reset();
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
void TextField::setSecureTextEntry(bool on)
{
    // What was typed in the open must not be undone into a secret, nor a secret kept.
    if (on != mSecure) mUndo.clear(), mRedo.clear(), mRun.reset();
    setDrawn(mSecure, on);
}

void TextField::selectAll() { select(0, mText.size()); }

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
    // A selection and a composition belong to one editing; the caret stays where it was.
    mAnchor = mCaret;
    mMarked.clear();
    mRun.reset();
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

bool TextField::replace(size_t start, size_t count, const std::string& with, EditKind kind)
{
    start = std::min(start, mText.size());
    count = std::min(count, mText.size() - start);
    if (count == 0 && with.empty()) return true;
    if (mDelegate && !mDelegate->textFieldShouldChangeCharacters(*this, start, count, with)) return false;
    // A secure field keeps no history: its earlier states are secrets too.
    if (!mSecure && kind != EditKind::Restoring) {
        const bool continuesRun = kind != EditKind::Other && mRun == kind && selectionLength() == 0;
        if (!continuesRun) mUndo.push_back({mText, mCaret, mAnchor});
        mRedo.clear();
    }
    mText.replace(start, count, with);
    mCaret = mAnchor = start + with.size();
    if (kind == EditKind::Typing || kind == EditKind::Deleting) mRun = kind;
    else mRun.reset();
    revealCaret();
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    fnd::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
    return true;
}

bool TextField::replaceSelection(const std::string& with, EditKind kind)
{
    return replace(selectionStart(), selectionLength(), with, kind);
}

void TextField::insertText(const std::string& text)
{
    if (!mEditing) return;
    // Committed text ends the composition it was.
    if (!mMarked.empty()) {
        mMarked.clear();
        setNeedsDisplay();
    }
    const std::string line = OneLine(text);
    if (!line.empty()) replaceSelection(line, EditKind::Typing);
}

void TextField::setMarkedText(const std::string& text, size_t caret)
{
    if (!mEditing) return;
    mMarked = OneLine(text);
    mMarkedCaret = std::min(caret, mMarked.size());
    while (mMarkedCaret > 0 && mMarkedCaret < mMarked.size() && (static_cast<unsigned char>(mMarked[mMarkedCaret]) & 0xC0) == 0x80)
        --mMarkedCaret;
    revealCaret();
    setNeedsDisplay();
}

void TextField::select(size_t anchor, size_t caret)
{
    mAnchor = std::min(anchor, mText.size());
    mCaret = std::min(caret, mText.size());
    mRun.reset();
    revealCaret();
    setNeedsDisplay();
    // Selecting is copying on X11: the middle button pastes it elsewhere.
    if (!mSecure && selectionLength() > 0)
        backend().setPrimarySelectionText(mText.substr(selectionStart(), selectionLength()));
}

void TextField::moveCaret(size_t to, bool extend) { select(extend ? mAnchor : to, to); }

// A secure field shows no words (its stars are one caret stop each): a word
// step there goes to the end.
size_t TextField::wordBefore(size_t i) const { return mSecure ? 0 : gfx::TextBoundaries(mText).previousWordStart(i); }

size_t TextField::wordAfter(size_t i) const
{
    return mSecure ? mText.size() : gfx::TextBoundaries(mText).nextWordEnd(i);
}

void TextField::deleteBackward(bool word)
{
    if (selectionLength() > 0) {
        replaceSelection("");
        return;
    }
    if (word) {
        const size_t start = wordBefore(mCaret);
        replace(start, mCaret - start, "", EditKind::Deleting);
        return;
    }
    const gfx::TextBoundaries::Backspace step = gfx::TextBoundaries(shownText(false)).backspace(maskedIndex(mCaret));
    const size_t start = unmaskedIndex(step.start);
    replace(start, mCaret - start, mSecure ? std::string() : step.kept, EditKind::Deleting);
}

void TextField::deleteForward(bool word)
{
    if (selectionLength() > 0) {
        replaceSelection("");
        return;
    }
    if (word) {
        replace(mCaret, wordAfter(mCaret) - mCaret, "", EditKind::Deleting);
        return;
    }
    const size_t end = unmaskedIndex(gfx::TextBoundaries(shownText(false)).nextCaretStop(maskedIndex(mCaret)));
    replace(mCaret, end - mCaret, "", EditKind::Deleting);
}

// The states are restored through the delegate as an edit of the part that
// differs, so that what it allows and what observers hear hold for them too.
static std::pair<size_t, size_t> DifferingPart(const std::string& from, const std::string& to)
{
    auto boundary = [](const std::string& s, size_t i) {
        while (i > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
        return i;
    };
    size_t prefix = 0;
    while (prefix < from.size() && prefix < to.size() && from[prefix] == to[prefix]) ++prefix;
    prefix = std::min(boundary(from, prefix), boundary(to, prefix));
    size_t suffix = 0;
    while (suffix < from.size() - prefix && suffix < to.size() - prefix &&
           from[from.size() - 1 - suffix] == to[to.size() - 1 - suffix])
        ++suffix;
    while (suffix > 0 && (boundary(from, from.size() - suffix) != from.size() - suffix ||
                          boundary(to, to.size() - suffix) != to.size() - suffix))
        --suffix;
    return {prefix, suffix};
}

// Goes back (or forth) to the last state of `from`, the present one going to `to`.
void TextField::restore(std::vector<State>& from, std::vector<State>& to)
{
    if (from.empty()) return;
    const State target = from.back(), now{mText, mCaret, mAnchor};
    const auto [prefix, suffix] = DifferingPart(mText, target.text);
    if (!replace(prefix, mText.size() - prefix - suffix, target.text.substr(prefix, target.text.size() - prefix - suffix),
                 EditKind::Restoring))
        return;
    from.pop_back();
    to.push_back(now);
    select(target.anchor, target.caret);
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
    auto step = [&](bool forward) {
        const gfx::TextBoundaries stops(shownText(false));
        const size_t at = maskedIndex(mCaret);
        return unmaskedIndex(forward ? stops.nextCaretStop(at) : stops.previousCaretStop(at));
    };
    switch (key.key) {
    case Key::Left:
        if (selection && !extend) moveCaret(selectionStart(), false);
        else moveCaret(key.control() ? wordBefore(mCaret) : step(false), extend);
        return true;
    case Key::Right:
        if (selection && !extend) moveCaret(selectionStart() + selectionLength(), false);
        else moveCaret(key.control() ? wordAfter(mCaret) : step(true), extend);
        return true;
    case Key::Home: moveCaret(0, extend); return true;
    case Key::End: moveCaret(mText.size(), extend); return true;
    case Key::Backspace: deleteBackward(key.control()); return true;
    case Key::Delete: deleteForward(key.control()); return true;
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
        replaceSelection(OneLine(backend().clipboardText()));
        return true;
    }
    if (key.isControlLetter('z')) {
        restore(mUndo, mRedo);
        return true;
    }
    if (key.isControlLetter('y') ||
        (key.key == Key::Character && key.character == 'z' && key.modifiers == (KeyModifierControl | KeyModifierShift))) {
        restore(mRedo, mUndo);
        return true;
    }
    // The text of a typing key arrives apart; the key itself is the field's
    // (a space typed is no command for the screens behind it).
    return key.types();
}

// ---------------------------------------------------------------- the caret

// Offsets of the text as they stand in what is shown: a secure field shows a
// star for each character, and the composition stands at the caret.
std::string TextField::shownText(bool composed) const
{
    auto masked = [&](const std::string& s) { return mSecure ? std::string(fnd::CharacterCount(s), '*') : s; };
    std::string shown = masked(mText);
    if (composed && !mMarked.empty()) shown.insert(shownIndex(mCaret), masked(mMarked));
    return shown;
}

size_t TextField::maskedIndex(size_t i) const
{
    i = std::min(i, mText.size());
    return mSecure ? fnd::CharacterCount(std::string_view(mText).substr(0, i)) : i;
}

size_t TextField::unmaskedIndex(size_t masked) const
{
    if (!mSecure) return std::min(masked, mText.size());
    size_t i = 0;
    for (size_t n = 0; n < masked && i < mText.size(); ++n) i = fnd::NextCharacter(mText, i);
    return i;
}

size_t TextField::shownIndex(size_t i) const { return maskedIndex(i) + (i > mCaret ? shownMarkedLength() : 0); }

size_t TextField::shownMarkedLength() const { return mSecure ? fnd::CharacterCount(mMarked) : mMarked.size(); }

size_t TextField::textIndex(size_t shown) const
{
    // A point inside the composition is the caret's.
    const size_t at = maskedIndex(mCaret), marked = shownMarkedLength();
    if (shown > at) shown = shown < at + marked ? at : shown - marked;
    return unmaskedIndex(shown);
}

size_t TextField::shownCaret() const
{
    const std::string_view typed = std::string_view(mMarked).substr(0, mMarkedCaret);
    return shownIndex(mCaret) + (mSecure ? fnd::CharacterCount(typed) : typed.size());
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
    const float caret = gfx::LineOffsetOfIndex(mFont, shown, shownCaret());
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

size_t TextField::indexAt(gfx::Point at) const
{
    const gfx::Rect box = textRectForBounds(bounds());
    return textIndex(gfx::LineIndexAtOffset(mFont, shownText(), at.x - textOriginX(box)));
}

std::optional<gfx::Rect> TextField::typingRect() const
{
    if (!mEditing) return std::nullopt;
    const gfx::Rect box = textRectForBounds(bounds());
    const float x = textOriginX(box) + gfx::LineOffsetOfIndex(mFont, shownText(), shownCaret());
    return convertRectToView({x, box.y(), kCaretWidth, box.height()}, nullptr);
}

// ---------------------------------------------------------------- touches

// A press in a field being edited puts the caret there (with Shift it
// extends the selection there, its anchor kept), and a drag from it
// selects; a second press selects the word there, a third the whole text
// (as a desktop's fields do: at the press, not the release).
bool TextField::beginTracking(const Touch& touch, const Event* event)
{
    mDragged = false;
    const gfx::Point at = touch.locationInView(this);
    if (clearButtonShown() && clearButtonRect().insetBy(-6, -6).contains(at)) return false;
    mPressIndex = indexAt(at);
    mExtending = touch.tapCount() == 1 && event && (event->modifierFlags() & KeyModifierShift);
    if (!mEditing) return true;
    if (touch.tapCount() >= 3) {
        selectAll();
    } else if (touch.tapCount() == 2) {
        auto [start, end] = mSecure ? std::pair<size_t, size_t>{0, mText.size()}
                                    : gfx::TextBoundaries(mText).wordAround(mPressIndex);
        select(start, end);
    } else {
        moveCaret(mPressIndex, mExtending);
    }
    return touch.tapCount() == 1;
}

bool TextField::continueTracking(const Touch& touch, const Event*)
{
    const size_t at = indexAt(touch.locationInView(this));
    if (!mDragged && at == mPressIndex) return true;
    // A drag into a field not yet edited begins the editing first.
    if (!mEditing && (mDelegate && !mDelegate->textFieldShouldBeginEditing(*this))) return false;
    if (!mEditing && !becomeFirstResponder()) return false;
    mDragged = true;
    select(mExtending ? mAnchor : mPressIndex, at);
    return true;
}

void TextField::touchesEnded(const TouchSet& touches, const Event* event)
{
    const gfx::Point at = touches.empty() ? gfx::Point{} : touches.front()->locationInView(this);
    const int taps = touches.empty() ? 1 : touches.front()->tapCount();
    bool inside = !touches.empty() && bounds().contains(at);
    bool onClear = inside && clearButtonShown() && clearButtonRect().insetBy(-6, -6).contains(at);
    const bool dragged = std::exchange(mDragged, false);
    Control::touchesEnded(touches, event);
    if (!inside || !isEnabled()) return;
    if (onClear) {
        if (!mDelegate || mDelegate->textFieldShouldClear(*this)) replace(0, mText.size(), "");
        return;
    }
    const bool wasEditing = mEditing;
    if (!mEditing && (!mDelegate || mDelegate->textFieldShouldBeginEditing(*this))) becomeFirstResponder();
    // A selection made by the press or a drag stays.
    if (!mEditing || dragged || (wasEditing && taps > 1)) return;
    moveCaret(indexAt(at), mExtending);
}

bool TextField::middleClicked(gfx::Point location)
{
    if (!isEnabled()) return false;
    auto keep = shared_from_this();
    if (!mEditing && (!mDelegate || mDelegate->textFieldShouldBeginEditing(*this))) becomeFirstResponder();
    if (!mEditing) return true;
    moveCaret(indexAt(convertPointFromView(location, nullptr)), false);
    replaceSelection(OneLine(backend().primarySelectionText()));
    return true;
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
    auto xAt = [&](size_t i) { return origin + gfx::LineOffsetOfIndex(mFont, shown, i); };
    const gfx::Color color = isEnabled() ? mColor : mColor.withAlpha(0.45f);
    // While an input method composes, the composition and its caret are what the person looks at.
    const bool composing = !mMarked.empty();
    cx.saveGState();
    cx.clipToRect({box.x(), b.y(), box.width() + kCaretWidth, b.height()});
    // Where directions mix, a stretch of the text covers several stretches of the line.
    auto spans = [&](size_t from, size_t to) { return gfx::LineSpansOfRange(mFont, shown, from, to); };
    if (mEditing && selectionLength() > 0 && !composing) {
        cx.setFillColor(tintColor().withAlpha(0.3f));
        for (const gfx::LineSpan& s : spans(shownIndex(selectionStart()), shownIndex(selectionStart() + selectionLength())))
            cx.fillRect({origin + s.from, box.y(), s.to - s.from, box.height()});
    }
    gfx::DrawLine(cx, mFont, shown, {origin, box.y()}, color);
    if (composing) {
        const size_t from = shownIndex(mCaret);
        cx.setFillColor(color);
        // On a whole point, so that it is as sharp as the caret.
        const float y = std::round(box.y() + mFont.ascender() + kUnderlineGap);
        for (const gfx::LineSpan& s : spans(from, from + shownMarkedLength()))
            cx.fillRect({origin + s.from, y, s.to - s.from, kUnderlineWidth});
    }
    if (mEditing && (selectionLength() == 0 || composing)) {
        cx.setFillColor(tintColor());
        cx.fillRect({xAt(shownCaret()), box.y(), kCaretWidth, box.height()});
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
