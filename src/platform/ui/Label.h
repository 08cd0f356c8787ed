#pragma once
// A text label: one font and colour, aligned in its bounds and centred
// vertically, wrapped or truncated to a number of lines, optionally shrunk
// to fit its width.

#include "platform/graphics/Font.h"
#include "platform/graphics/Text.h"
#include "platform/ui/View.h"

namespace ui {

class Label : public View {
public:
    explicit Label(gfx::Rect frame = {});
    std::string className() const override { return "Label"; }
    std::string accessibilityTitle() const override { return mText; }

    const std::string& text() const { return mText; }
    void setText(std::string t);
    const gfx::Font& font() const { return mFont; }
    void setFont(const gfx::Font& f);
    const gfx::Color& textColor() const { return mColor; }
    void setTextColor(const gfx::Color& c);
    std::optional<gfx::Color> highlightedTextColor() const { return mHighlightedColor; }
    void setHighlightedTextColor(std::optional<gfx::Color> c);
    bool isHighlighted() const { return mHighlighted; }
    void setHighlighted(bool on);
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool on);
    gfx::TextAlignment textAlignment() const { return mStyle.alignment; }
    void setTextAlignment(gfx::TextAlignment a);
    // 0: as many lines as the text needs.
    int numberOfLines() const { return mStyle.maxLines; }
    void setNumberOfLines(int n);
    gfx::LineBreak lineBreakMode() const { return mStyle.lineBreak; }
    void setLineBreakMode(gfx::LineBreak b);
    bool adjustsFontSizeToFitWidth() const { return mAdjusts; }
    void setAdjustsFontSizeToFitWidth(bool on);
    float minimumScaleFactor() const { return mMinScale; }
    void setMinimumScaleFactor(float s);

    // The font drawn with: smaller than `font()` when shrinking to fit.
    gfx::Font fittedFont() const;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    std::string mText;
    gfx::Font mFont = gfx::Font::systemFont(17);
    gfx::Color mColor = gfx::Color::black();
    std::optional<gfx::Color> mHighlightedColor;
    bool mHighlighted = false;
    bool mEnabled = true;
    gfx::TextBoxStyle mStyle;
    bool mAdjusts = false;
    float mMinScale = 0;
};

} // namespace ui
