#include "platform/ui/TextField.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

// The clear button's square at the right end of the field.
static constexpr float kClearButtonSize = 19;
static constexpr float kTextInset = 7;

TextField::TextField(gfx::Rect frame) : Control(frame) { setOpaque(false); }

void TextField::setText(std::string t)
{
    if (t == mText) return;
    mText = std::move(t);
    setNeedsDisplay();
}
void TextField::setPlaceholder(std::string p) { setDrawn(mPlaceholder, std::move(p)); }
void TextField::setFont(const gfx::Font& f) { setDrawn(mFont, f); }
void TextField::setTextColor(const gfx::Color& c) { setDrawn(mColor, c); }
void TextField::setTextAlignment(gfx::TextAlignment a) { setDrawn(mAlignment, a); }
void TextField::setBorderStyle(TextBorderStyle s) { setDrawn(mBorder, s); }
void TextField::setClearButtonMode(TextFieldViewMode m) { setDrawn(mClearMode, m); }
void TextField::setSecureTextEntry(bool on) { setDrawn(mSecure, on); }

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

void TextField::replace(size_t start, size_t count, const std::string& with)
{
    start = std::min(start, mText.size());
    count = std::min(count, mText.size() - start);
    if (mDelegate && !mDelegate->textFieldShouldChangeCharacters(*this, start, count, with)) return;
    mText.replace(start, count, with);
    setNeedsDisplay();
    sendActionsForControlEvents(ControlEventEditingChanged);
    fnd::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
}

void TextField::insertText(const std::string& text)
{
    if (!mEditing || text.empty()) return;
    replace(mText.size(), 0, text);
}

void TextField::deleteBackward()
{
    if (!mEditing || mText.empty()) return;
    // One whole UTF-8 character: back over its continuation bytes.
    size_t i = mText.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(mText[i]) & 0xC0) == 0x80) --i;
    replace(i, mText.size() - i, "");
}

void TextField::insertReturn()
{
    if (!mEditing) return;
    if (mDelegate && !mDelegate->textFieldShouldReturn(*this)) return;
    sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::touchesEnded(const TouchSet& touches, const Event* event)
{
    bool inside = !touches.empty() && bounds().contains(touches.front()->locationInView(this));
    bool onClear = inside && clearButtonShown() && clearButtonRect().insetBy(-6, -6).contains(touches.front()->locationInView(this));
    Control::touchesEnded(touches, event);
    if (!inside || !isEnabled()) return;
    if (onClear) {
        if (!mDelegate || mDelegate->textFieldShouldClear(*this)) replace(0, mText.size(), "");
        return;
    }
    if (!mEditing && (!mDelegate || mDelegate->textFieldShouldBeginEditing(*this))) becomeFirstResponder();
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
    gfx::Rect box = textRectForBounds(b);
    gfx::TextBoxStyle style{mAlignment, gfx::LineBreak::Clip, 1};
    std::string shown = mSecure ? std::string(mText.size(), '*') : mText;
    if (shown.empty() && !mPlaceholder.empty())
        gfx::DrawTextBox(cx, mFont, mPlaceholder, box, gfx::Color::white(0.7f), style);
    else
        gfx::DrawTextBox(cx, mFont, shown, box, isEnabled() ? mColor : mColor.withAlpha(0.45f), style);
    if (mEditing) {
        float x = box.x() + std::min(box.width(), gfx::MeasureLine(mFont, shown));
        cx.setFillColor(tintColor());
        cx.fillRect({x, box.y(), 2, box.height()});
    }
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
