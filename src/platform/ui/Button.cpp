/*
 * Keeps a button's titles, colours, images and backgrounds in maps by control state and shows
 * those that fit the current state. The setters store a value and mark the button for layout or
 * display; layoutSubviews then hands title, colour and image to the label and image view, while
 * drawRect paints the background, the glyph and the touch glow itself. Both paths look values up
 * through ForState. The two subviews are made on first need, so a button given no title or image
 * can do without them.
 */
#include "platform/ui/Button.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace ui {

// The glyph buttons (add, info) are this size, as on the platform.
static constexpr float kGlyphButtonSize = 22;

Button::Button(ButtonType type, gfx::Rect frame) : Control(frame), mType(type)
{
    setOpaque(false);
    if (type == ButtonType::ContactAdd || type == ButtonType::InfoLight || type == ButtonType::InfoDark ||
        type == ButtonType::DetailDisclosure) {
        // The parameter hides the method of the same name, hence this->. A frame that already has
        // a size is kept.
        gfx::Rect f = this->frame();
        if (f.isEmpty()) setFrame({f.origin, {kGlyphButtonSize, kGlyphButtonSize}});
    }
}

std::shared_ptr<Button> Button::make(ButtonType type, gfx::Rect frame) { return View::make<Button>(type, frame); }

// Returns a pointer into the map, or null if not even the normal state has an entry; it holds only
// until that entry is erased.
template <typename T> const T* Button::ForState(const std::map<unsigned, T>& m, unsigned state)
{
    // Exact state first; then highlighted or disabled alone; then normal.
    if (auto it = m.find(state); it != m.end()) return &it->second;
    // Bits that are not set give 0, which is the normal state, and must be skipped: for disabled
    // plus selected, the absent highlighted bit would otherwise find the normal entry before the
    // disabled one.
    for (unsigned s : {state & ControlStateHighlighted, state & ControlStateDisabled, state & ControlStateSelected})
        if (s)
            if (auto it = m.find(s); it != m.end()) return &it->second;
    if (auto it = m.find(ControlStateNormal); it != m.end()) return &it->second;
    return nullptr;
}

// Makes both parts together, so code that finds the label may use the image view too. The image
// view goes in at index 0, beneath the label.
void Button::ensureParts()
{
    if (!mLabel) {
        mLabel = View::make<Label>();
        mLabel->setFont(gfx::Font::systemFont(mType == ButtonType::System ? 15 : 17));
        mLabel->setTextAlignment(gfx::TextAlignment::Center);
        addSubview(mLabel);
    }
    if (!mImageView) {
        mImageView = View::make<ImageView>();
        insertSubview(mImageView, 0);
    }
}

// Never null, as the parts are made on demand; the button keeps ownership. A font set on the label
// lasts, but its text, colour, frame and hidden flag are written again at each layout.
Label* Button::titleLabel()
{
    ensureParts();
    return mLabel.get();
}

ImageView* Button::imageView()
{
    ensureParts();
    return mImageView.get();
}

void Button::setTitle(std::string title, unsigned state)
{
    mTitles[state] = std::move(title);
    ensureParts();
    setNeedsLayout();
}

std::string Button::titleForState(unsigned state) const
{
    auto* t = ForState(mTitles, state);
    return t ? *t : std::string{};
}

void Button::setTitleColor(std::optional<gfx::Color> c, unsigned state)
{
    // No colour removes the entry, so the state falls back again.
    if (c) mTitleColors[state] = *c;
    else mTitleColors.erase(state);
    setNeedsLayout();
}

// A colour set for the normal state also wins while disabled, through ForState; the grey and the
// tint serve only when no entry is found.
gfx::Color Button::titleColorForState(unsigned state) const
{
    if (auto* c = ForState(mTitleColors, state)) return *c;
    if (mType == ButtonType::Custom) return gfx::Color::white();
    if (state & ControlStateDisabled) return gfx::Color::white(0.55f);
    return tintColor();
}

void Button::setImage(std::shared_ptr<const gfx::Image> image, unsigned state)
{
    // A null image is stored, not erased: ForState finds the entry, so this state shows no image
    // instead of falling back to the normal one.
    mImages[state] = std::move(image);
    ensureParts();
    setNeedsLayout();
}

std::shared_ptr<const gfx::Image> Button::imageForState(unsigned state) const
{
    auto* i = ForState(mImages, state);
    return i ? *i : nullptr;
}

void Button::setBackgroundImage(std::shared_ptr<const gfx::Image> image, unsigned state)
{
    mBackgrounds[state] = std::move(image);
    // Display is enough here: drawRect paints the background and no subview depends on it.
    setNeedsDisplay();
}

std::shared_ptr<const gfx::Image> Button::backgroundImageForState(unsigned state) const
{
    auto* i = ForState(mBackgrounds, state);
    return i ? *i : nullptr;
}

// Both are needed: layout passes the new state's title, colour and image to the subviews, display
// repaints background, glyph and glow.
void Button::stateDidChange()
{
    setNeedsLayout();
    setNeedsDisplay();
}

void Button::tintColorDidChange()
{
    setNeedsLayout();
    setNeedsDisplay();
}

// Ignores the size offered. Title and image widths add up, since they stand side by side, while a
// background only sets a minimum. A system button with a 40.3 by 20.1 title rounds up to 41 by 21
// and comes out at 53 by 33. The label's current font is measured, so set it before sizing.
gfx::Size Button::sizeThatFits(gfx::Size) const
{
    if (mType != ButtonType::System && mType != ButtonType::Custom) return {kGlyphButtonSize, kGlyphButtonSize};
    gfx::Size s{0, 0};
    std::string title = currentTitle();
    if (!title.empty() && mLabel) {
        gfx::Size t = gfx::MeasureTextBox(mLabel->font(), title, 0);
        s = {std::ceil(t.width), std::ceil(t.height)};
    }
    if (auto img = imageForState(state())) {
        s.width += img->size().width;
        s.height = std::max(s.height, img->size().height);
    }
    if (auto bg = backgroundImageForState(state())) {
        s.width = std::max(s.width, bg->size().width);
        s.height = std::max(s.height, bg->size().height);
    }
    if (mType == ButtonType::System) s = {s.width + 12, std::max(s.height + 12, 30.0f)};
    return s;
}

void Button::layoutSubviews()
{
    if (!mLabel) return;
    unsigned st = state();
    std::string title = titleForState(st);
    mLabel->setText(title);
    gfx::Color c = titleColorForState(st);
    // A pressed system button dims its title; the other types dim their image below, if allowed.
    if (mType == ButtonType::System && (st & ControlStateHighlighted)) c = c.withAlpha(c.alpha() * 0.2f);
    mLabel->setTextColor(c);
    auto img = imageForState(st);
    mImageView->setImage(img);
    mImageView->setAlpha(mType != ButtonType::System && (st & ControlStateHighlighted) && mAdjustsImage && img ? 0.6f
                                                                                                                : 1.0f);
    gfx::Rect b = bounds();
    gfx::Size is = img ? img->size() : gfx::Size{};
    float tw = title.empty() ? 0 : std::ceil(gfx::MeasureLine(mLabel->font(), title));
    // The image keeps its full width and the title gets what is left, down to nothing.
    tw = std::min(tw, std::max(0.0f, b.width() - is.width));
    float th = std::ceil(mLabel->font().lineHeight());
    // Image and title are centred as one block: in a width of 100, an image of 20 and a title of
    // 50 start at 15, with the title at 35.
    float x = b.x() + (b.width() - is.width - tw) / 2;
    mImageView->setFrame({x, b.y() + (b.height() - is.height) / 2, is.width, is.height});
    mLabel->setFrame({x + is.width, b.y() + (b.height() - th) / 2, tw, th});
    mLabel->setHidden(title.empty());
}

void Button::drawRect(gfx::Context& cx, gfx::Rect)
{
    gfx::Rect b = bounds();
    unsigned st = state();
    if (auto bg = backgroundImageForState(st)) cx.drawImage(*bg, b);
    if (mType == ButtonType::ContactAdd || mType == ButtonType::InfoLight || mType == ButtonType::InfoDark ||
        mType == ButtonType::DetailDisclosure) {
        gfx::Color c = mType == ButtonType::InfoLight ? gfx::Color::white() : tintColor();
        if (st & ControlStateHighlighted) c = c.withAlpha(0.2f);
        // A box of 20 centred in the button, shrinking only when the button is smaller. At 22 by
        // 22 the inset is 1, so the box runs from 1 to 21.
        gfx::Rect r = b.insetBy(std::max(0.0f, (b.width() - 20) / 2), std::max(0.0f, (b.height() - 20) / 2));
        cx.setStrokeColor(c);
        cx.setLineWidth(1.5f);
        cx.strokeEllipseInRect(r.insetBy(1, 1));
        cx.beginPath();
        if (mType == ButtonType::ContactAdd) {
            cx.moveTo(r.midX(), r.minY() + 5);
            cx.lineTo(r.midX(), r.maxY() - 5);
            cx.moveTo(r.minX() + 5, r.midY());
            cx.lineTo(r.maxX() - 5, r.midY());
        } else {
            // The stem, then a short stroke above it as the dot: in that same box, from 10 to 16
            // and from 6 to 7.5.
            cx.moveTo(r.midX(), r.midY() - 1);
            cx.lineTo(r.midX(), r.maxY() - 5);
            cx.moveTo(r.midX(), r.minY() + 5);
            cx.lineTo(r.midX(), r.minY() + 6.5f);
        }
        cx.strokePath();
    }
    if (mShowsTouch && (st & ControlStateHighlighted)) {
        const gfx::GradientStop stops[] = {{0, gfx::Color::white(1, 0.9f)}, {1, gfx::Color::white(1, 0)}};
        // The clip to the circle must not outlive the glow, hence the saved state. The gradient
        // fades from nearly opaque white at the top to clear at the bottom.
        cx.saveGState();
        float r = std::min(b.width(), b.height()) / 2;
        cx.addEllipseInRect({b.midX() - r, b.midY() - r, 2 * r, 2 * r});
        cx.clipToPath();
        cx.drawLinearGradient(stops, {b.midX(), b.midY() - r}, {b.midX(), b.midY() + r});
        cx.restoreGState();
    }
}

} // namespace ui
