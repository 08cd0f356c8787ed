/*
 * Draws one styled string in its bounds. Setters store a value and ask for a redraw, some only
 * when it differs. No measurement is cached: drawRect measures afresh with the font from
 * fittedFont, while sizeThatFits uses the full-size font.
 */
#include "platform/ui/Label.h"

#include "platform/graphics/Context.h"

#include <algorithm>

namespace ui {

Label::Label(gfx::Rect frame) : View(frame)
{
    setOpaque(false);
    setUserInteractionEnabled(false);
}

void Label::setText(std::string t)
{
    if (t == mText) return;
    mText = std::move(t);
    setNeedsDisplay();
}
void Label::setFont(const gfx::Font& f) { setDrawn(mFont, f); }
void Label::setTextColor(const gfx::Color& c) { setDrawn(mColor, c); }
void Label::setHighlightedTextColor(std::optional<gfx::Color> c) { setDrawn(mHighlightedColor, c); }
void Label::setHighlighted(bool on)
{
    if (on == mHighlighted) return;
    mHighlighted = on;
    setNeedsDisplay();
}
void Label::setEnabled(bool on)
{
    if (on == mEnabled) return;
    mEnabled = on;
    setNeedsDisplay();
}
void Label::setTextAlignment(gfx::TextAlignment a)
{
    mStyle.alignment = a;
    setNeedsDisplay();
}
void Label::setNumberOfLines(int n)
{
    mStyle.maxLines = std::max(0, n);
    setNeedsDisplay();
}
void Label::setLineBreakMode(gfx::LineBreak b)
{
    mStyle.lineBreak = b;
    setNeedsDisplay();
}
void Label::setAdjustsFontSizeToFitWidth(bool on) { setDrawn(mAdjusts, on); }
void Label::setMinimumScaleFactor(float s)
{
    mMinScale = std::clamp(s, 0.0f, 1.0f);
    setNeedsDisplay();
}

gfx::Font Label::fittedFont() const
{
    if (!mAdjusts || mStyle.maxLines != 1 || mText.empty()) return mFont;
    float width = bounds().width();
    float full = gfx::MeasureLine(mFont, mText);
    // Text that fits keeps its font, and a measured width of 0 never reaches the division below.
    if (full <= width || full <= 0) return mFont;
    // Smallest allowed: the scale factor, else the platform's 6 points.
    float minSize = mMinScale > 0 ? mFont.size() * mMinScale : std::min(6.0f, mFont.size());
    // The first guess scales by the ratio of widths: a 17 point font whose text is 200 wide in a
    // 100 wide label gives 8.5, but a scale factor of 0.75 holds it at 12.75.
    float size = std::max(minSize, mFont.size() * width / full);
    // Text widths are not quite linear in the size: step down until it fits.
    while (size > minSize && gfx::MeasureLine(mFont.withSize(size), mText) > width) size -= 0.5f;
    // The last half-point step can overshoot, such as 13 to 12.5 with a minimum of 12.75, so the
    // minimum is applied again.
    return mFont.withSize(std::max(size, minSize));
}

gfx::Size Label::sizeThatFits(gfx::Size size) const
{
    float maxWidth = mStyle.maxLines == 1 ? 0 : size.width;
    gfx::Size s = gfx::MeasureTextBox(mFont, mText, maxWidth, mStyle);
    return {std::ceil(s.width), std::ceil(s.height)};
}

void Label::drawRect(gfx::Context& cx, gfx::Rect)
{
    if (mText.empty()) return;
    gfx::Font f = fittedFont();
    gfx::Rect b = bounds();
    gfx::Size need = gfx::MeasureTextBox(f, mText, b.width(), mStyle);
    float h = std::min(need.height, b.height());
    // Text 20 high in bounds 40 high starts 10 down, in a box that runs on to the bottom edge and
    // so is 30 high. Taller text starts at the top, as h is capped.
    gfx::Rect box{b.x(), b.y() + (b.height() - h) / 2, b.width(), b.height() - (b.height() - h) / 2};
    gfx::Color c = mHighlighted && mHighlightedColor ? *mHighlightedColor : mColor;
    if (!mEnabled) c = c.withAlpha(c.alpha() * 0.45f);
    gfx::DrawTextBox(cx, f, mText, box, c, mStyle);
}

} // namespace ui
