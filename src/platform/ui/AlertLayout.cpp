/*
 * Builds, measures and draws the rounded box that alerts and sheets share, and works out where a
 * box goes on screen. Labels and buttons join the box as they are made. LayoutAlertParts then
 * gives the parts their frames and returns the height by which the caller sizes the box.
 * DrawAlertBox reads those button frames to place its hairlines, so it has to come after a layout.
 * No state is kept here between calls.
 */
#include "platform/ui/AlertLayout.h"

#include "platform/graphics/Context.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverPresentation.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>

namespace ui {

static constexpr float kPad = 16;
static constexpr float kButtonHeight = 44;
static constexpr float kFieldHeight = 26;
static constexpr float kSheetGap = 8;

std::shared_ptr<Label> MakeAlertLabel(View& box, const std::string& text, bool title)
{
    auto l = View::make<Label>();
    l->setText(text);
    l->setFont(title ? gfx::Font::boldSystemFont(17) : gfx::Font::systemFont(13));
    l->setTextAlignment(gfx::TextAlignment::Center);
    l->setNumberOfLines(0);
    l->setLineBreakMode(gfx::LineBreak::WordWrap);
    box.addSubview(l);
    return l;
}

std::shared_ptr<Button> MakeAlertButton(View& box, const std::string& title, AlertButtonRole role, bool bold)
{
    auto b = Button::make(ButtonType::System);
    b->setTitle(title);
    b->titleLabel()->setFont(bold ? gfx::Font::boldSystemFont(17) : gfx::Font::systemFont(17));
    if (role == AlertButtonRole::Destructive) b->setTitleColor(gfx::Color::rgb255(255, 59, 48));
    box.addSubview(b);
    return b;
}

// A preference wins over the role: with a preferred index of 1 and the cancel button at 0, button
// 1 is bold and button 0 plain.
bool IsBoldAlertButton(AlertButtonRole role, int index, int preferredIndex)
{
    return preferredIndex >= 0 ? index == preferredIndex : role == AlertButtonRole::Cancel;
}

// Unlike the labels and buttons, the field is not added to a box here; the caller adds it and
// holds on to it.
std::shared_ptr<TextField> MakeAlertField(const std::string& placeholder, bool secure)
{
    auto f = View::make<TextField>();
    f->setPlaceholder(placeholder);
    f->setSecureTextEntry(secure);
    f->setBorderStyle(TextBorderStyle::Line);
    f->setFont(gfx::Font::systemFont(13));
    f->setBackgroundColor(gfx::Color::white());
    return f;
}

// At a width of 270 the inner width is 238. A title 21 high goes at y 20, a message 16 high at y
// 45, and the buttons start at 81; two of them take 135 each, and the result is 125.
float LayoutAlertParts(const AlertParts& p, float width)
{
    float y = kPad + 4;
    float inner = width - 2 * kPad;
    for (Label* l : {p.title, p.message}) {
        if (!l || l->text().empty()) {
            // A label without text gets no height, so no frame from an earlier layout stays
            // behind.
            if (l) l->setFrame({kPad, y, inner, 0});
            continue;
        }
        float h = std::ceil(l->sizeThatFits({inner, 0}).height);
        l->setFrame({kPad, y, inner, h});
        y += h + 4;
    }
    for (TextField* f : p.fields) {
        y += 6;
        f->setFrame({kPad, y, inner, kFieldHeight});
        y += kFieldHeight;
    }
    y += kPad;
    // A sheet of buttons alone (a menu) starts with its first button.
    bool text = (p.title && !p.title->text().empty()) || (p.message && !p.message->text().empty());
    // At zero the first button also gets no hairline, since DrawAlertBox skips a top line there.
    if (!text && p.fields.empty()) y = 0;
    size_t n = p.buttons.size();
    if (n == 2 && !p.sheet) {
        p.buttons[0]->setFrame({0, y, width / 2, kButtonHeight});
        p.buttons[1]->setFrame({width / 2, y, width / 2, kButtonHeight});
        return y + kButtonHeight;
    }
    for (size_t i = 0; i < n; ++i) {
        // The roles are read for sheets only, and must then be as many as the buttons.
        if (p.sheet && p.roles[i] == AlertButtonRole::Cancel) y += kSheetGap;
        p.buttons[i]->setFrame({0, y, width, kButtonHeight});
        y += kButtonHeight;
    }
    return y;
}

void DrawAlertBox(gfx::Context& cx, gfx::Rect b, const std::vector<Button*>& buttons, bool framed)
{
    cx.setFillColor(gfx::Color::white(0.97f));
    cx.beginPath();
    cx.addRoundedRect(b, 12);
    cx.fillPath();
    cx.setFillColor(gfx::Color::white(0, 0.15f));
    for (const Button* button : buttons) {
        if (button->isHidden()) continue;
        const gfx::Rect f = button->frame();
        if (f.y() > 0) cx.fillRect({f.x(), f.y(), f.width(), 0.5f});
        // Only a button that starts away from the left edge gets this line, which parts two
        // buttons side by side.
        if (f.x() > 0) cx.fillRect({f.x(), f.y(), 0.5f, f.height()});
    }
    if (framed) {
        cx.setStrokeColor(gfx::Color::white(0.7f));
        cx.setLineWidth(1);
        cx.beginPath();
        // Half the line width inwards, so that the whole stroke falls inside the box.
        cx.addRoundedRect(b.insetBy(0.5f, 0.5f), 12);
        cx.strokePath();
    }
}

void AlertBackdropView::touchesEnded(const TouchSet& touches, const Event*)
{
    // A touch that belongs to the box or a view in it has another view, so it does not count as a
    // tap behind.
    if (onTap && !touches.empty() && touches.front()->view().get() == this) onTap(touches.front()->locationInView(nullptr));
}

std::shared_ptr<AlertBackdropView> MakeAlertBackdrop(View& window, bool dimmed)
{
    auto v = View::make<AlertBackdropView>(window.bounds());
    v->setAutoresizingMask(FlexibleSize);
    v->setBackgroundColor(dimmed ? gfx::Color::white(0, 0.4f) : gfx::Color::clear());
    window.addSubview(v);
    return v;
}

gfx::Rect PlaceBesideSource(gfx::Size s, gfx::Rect src, gfx::Rect area, unsigned arrows)
{
    // A rectangle fits when clipping it to the area leaves it unchanged.
    auto fits = [&](const gfx::Rect& r) { return area.intersection(r) == r; };
    // The upper bound never drops below the lower one, even for a box wider than the area, as
    // std::clamp requires.
    auto clampX = [&](float x) { return std::clamp(x, area.x(), std::max(area.x(), area.maxX() - s.width)); };
    auto clampY = [&](float y) { return std::clamp(y, area.y(), std::max(area.y(), area.maxY() - s.height)); };
    // An up arrow points at the source from below it, and so on round.
    const gfx::Rect below{clampX(src.midX() - s.width / 2), src.maxY(), s.width, s.height};
    const gfx::Rect above{clampX(src.midX() - s.width / 2), src.minY() - s.height, s.width, s.height};
    const gfx::Rect right{src.maxX(), clampY(src.midY() - s.height / 2), s.width, s.height};
    const gfx::Rect left{src.minX() - s.width, clampY(src.midY() - s.height / 2), s.width, s.height};
    // The first permitted place that fits wins. A box of 304 by 200 for a 44-point square source
    // at (10, 10), in an area of 768 by 1024 from the origin, wants x -120 below it, is clamped to
    // 0, and goes at (0, 54).
    const std::pair<unsigned, gfx::Rect> tries[] = {
        {PopoverArrowUp, below}, {PopoverArrowDown, above}, {PopoverArrowLeft, right}, {PopoverArrowRight, left}};
    for (auto& [arrow, r] : tries)
        if ((arrows & arrow) && fits(r)) return r;
    // Nothing fits: centred in the area, as large as it allows.
    gfx::Size c{std::min(s.width, area.width()), std::min(s.height, area.height())};
    return {area.midX() - c.width / 2, area.midY() - c.height / 2, c.width, c.height};
}

} // namespace ui
