#include "support/ui/LayoutFaults.h"

#include "platform/graphics/Text.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Window.h"

#include <sstream>

namespace uitest {

namespace {

// Half a point either way is rounding, not a fault.
constexpr float kSlack = 0.5f;
// Neighbours may share an edge; more than this much overlap puts one over the other.
constexpr float kOverlap = 1;

bool Shown(const ui::View& v)
{
    for (const ui::View* p = &v; p; p = p->superview())
        if (p->isHidden() || p->alpha() < 0.01f) return false;
    return v.window() != nullptr;
}

bool TakesTouches(const ui::View& v, const LayoutScope& scope)
{
    return dynamic_cast<const ui::Control*>(&v) || dynamic_cast<const ui::ScrollView*>(&v) ||
           v.className() == "TableSectionIndex" || (scope.takesTouches && scope.takesTouches(v));
}

bool InsideControl(const ui::View& v, const LayoutScope& scope)
{
    for (const ui::View* p = v.superview(); p; p = p->superview())
        if (TakesTouches(*p, scope)) return true;
    return false;
}

gfx::Rect InWindow(const ui::View& v, gfx::Rect local) { return v.convertRectToView(local, nullptr); }

// The part of a rectangle of the view the window shows: its ancestors' clips cut it.
gfx::Rect Visible(ui::Window& window, const ui::View& v, gfx::Rect r)
{
    r = r.intersection(window.bounds());
    for (const ui::View* p = v.superview(); p && p != &window; p = p->superview())
        if (p->clipsToBounds()) r = r.intersection(InWindow(*p, p->bounds()));
    return r;
}

bool Covers(gfx::Rect shown, gfx::Rect whole)
{
    return shown.width() >= whole.width() - kSlack && shown.height() >= whole.height() - kSlack;
}

bool Overlap(gfx::Rect a, gfx::Rect b)
{
    const gfx::Rect both = a.intersection(b);
    return both.width() > kOverlap && both.height() > kOverlap;
}

std::string Name(const ui::View& v)
{
    std::ostringstream out;
    out << v.className();
    if (const std::string title = v.accessibilityTitle(); !title.empty()) out << " \"" << title << "\"";
    if (v.tag()) out << " tag " << v.tag();
    const gfx::Rect f = v.frame();
    out << " (" << f.x() << "," << f.y() << " " << f.width() << "x" << f.height() << ")";
    return out.str();
}

struct Placed {
    ui::View* view;
    gfx::Rect shown;  // window coordinates
};

template <class Match>
std::vector<ui::View*> Find(ui::Window& window, const LayoutScope& scope, Match match)
{
    std::vector<ui::View*> out;
    std::vector<ui::View*> todo{&window};
    while (!todo.empty()) {
        ui::View* v = todo.back();
        todo.pop_back();
        if (v->isHidden()) continue;
        const bool inScope = !scope.within || v == scope.within || v->isDescendantOf(scope.within);
        if (inScope && v != &window && Shown(*v) && match(*v)) out.push_back(v);
        for (auto& s : v->subviews()) todo.push_back(s.get());
    }
    return out;
}

std::vector<ui::View*> Controls(ui::Window& window, const LayoutScope& scope)
{
    return Find(window, scope, [&](const ui::View& v) { return TakesTouches(v, scope) && !InsideControl(v, scope); });
}

// Where the label's text lies (window coordinates), and whether its own bounds cut the glyphs.
gfx::Rect TextOf(const ui::Label& label, bool& cut)
{
    const gfx::Font font = label.fittedFont();
    const gfx::Rect b = label.bounds();
    const float lineHeight = font.lineHeight();
    // A line taller than the label is drawn from its top and loses its bottom.
    const float top = lineHeight > b.height() ? 0 : (b.height() - lineHeight) / 2;
    cut = top + gfx::LineInkBounds(font, label.text()).maxY() > b.height() + kSlack;
    const float width = std::min(gfx::MeasureLine(font, label.text()), b.width());
    float x = b.x();
    if (label.textAlignment() == gfx::TextAlignment::Center) x += (b.width() - width) / 2;
    if (label.textAlignment() == gfx::TextAlignment::Right) x += b.width() - width;
    return InWindow(label, gfx::Rect{x, b.y() + top, width, std::min(lineHeight, b.height())});
}

} // namespace

std::vector<std::string> LayoutFaults(ui::Window& window, const LayoutScope& scope)
{
    std::vector<std::string> faults;
    std::vector<Placed> controls;
    for (ui::View* v : Controls(window, scope)) {
        const gfx::Rect whole = InWindow(*v, v->bounds());
        const gfx::Rect shown = Visible(window, *v, whole);
        if (shown.isEmpty() || !Covers(shown, whole)) {
            faults.push_back(Name(*v) + " is not wholly on the window");
            if (shown.isEmpty()) continue;
        }
        bool reached = false;
        auto hit = window.hitTest(shown.center(), nullptr);
        for (const ui::View* h = hit.get(); h && !reached; h = h->superview()) reached = h == v;
        if (!reached) faults.push_back(Name(*v) + " is covered" + (hit ? " by " + Name(*hit) : ""));
        if (dynamic_cast<const ui::Slider*>(v) && whole.width() < kShortestSlider) faults.push_back(Name(*v) + " is too short");
        controls.push_back({v, shown});
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (Overlap(controls[i].shown, controls[j].shown))
                faults.push_back(Name(*controls[i].view) + " lies over " + Name(*controls[j].view));

    std::vector<Placed> captions;
    for (ui::View* v : Find(window, scope, [&](const ui::View& v) {
             auto* label = dynamic_cast<const ui::Label*>(&v);
             return label && !label->text().empty() && label->numberOfLines() == 1 && !InsideControl(v, scope);
         })) {
        bool cut = false;
        const gfx::Rect text = TextOf(static_cast<ui::Label&>(*v), cut);
        if (cut) faults.push_back(Name(*v) + " cuts its text");
        if (!Covers(Visible(window, *v, text), text)) faults.push_back(Name(*v) + " is not wholly on the window");
        for (const Placed& other : captions)
            if (Overlap(text, other.shown)) faults.push_back(Name(*v) + " lies over " + Name(*other.view));
        for (const Placed& control : controls)
            if (!dynamic_cast<const ui::ScrollView*>(control.view) && Overlap(text, control.shown))
                faults.push_back(Name(*v) + " lies over " + Name(*control.view));
        captions.push_back({v, text});
    }
    return faults;
}

std::multiset<std::string> ShownControls(ui::Window& window, const LayoutScope& scope)
{
    std::multiset<std::string> out;
    for (ui::View* v : Controls(window, scope)) out.insert(v->className() + " \"" + v->accessibilityTitle() + "\" " + std::to_string(v->tag()));
    return out;
}

} // namespace uitest
