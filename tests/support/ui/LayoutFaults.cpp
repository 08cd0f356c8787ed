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
// How finely a scroll view is searched for a place that a drag scrolls.
constexpr float kDragProbeStep = 1;
constexpr int kDragProbesAcross = 24;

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

// The control that holds the view and takes its touches (a scroll view only
// moves what it holds, which takes its own); null when none does.
const ui::View* HoldingControl(const ui::View& v, const LayoutScope& scope)
{
    for (const ui::View* p = v.superview(); p; p = p->superview())
        if (TakesTouches(*p, scope) && !dynamic_cast<const ui::ScrollView*>(p)) return p;
    return nullptr;
}

bool InsideAnyControl(const ui::View& v, const LayoutScope& scope)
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

// Whether a scroll view holding the view has scrolled it, or part of it, out of sight.
bool ScrolledAway(const ui::View& v, gfx::Rect whole)
{
    for (const ui::View* p = v.superview(); p; p = p->superview())
        if (dynamic_cast<const ui::ScrollView*>(p) && !Covers(whole.intersection(InWindow(*p, p->bounds())), whole))
            return true;
    return false;
}

bool Overlap(gfx::Rect a, gfx::Rect b)
{
    const gfx::Rect both = a.intersection(b);
    return both.width() > kOverlap && both.height() > kOverlap;
}

bool Related(const ui::View& a, const ui::View& b) { return a.isDescendantOf(&b) || b.isDescendantOf(&a); }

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

// Every control a person uses, those a scroll view holds included.
std::vector<ui::View*> Controls(ui::Window& window, const LayoutScope& scope)
{
    return Find(window, scope, [&](const ui::View& v) { return TakesTouches(v, scope) && !HoldingControl(v, scope); });
}

// Where the label's letters lie (window coordinates), and whether its own bounds cut them.
gfx::Rect TextOf(const ui::Label& label, bool& cut)
{
    const gfx::Font font = label.fittedFont();
    const gfx::Rect b = label.bounds();
    const float lineHeight = font.lineHeight();
    // A line taller than the label is drawn from its top and loses its bottom.
    const float top = lineHeight > b.height() ? 0 : (b.height() - lineHeight) / 2;
    const gfx::Rect ink = gfx::LineInkBounds(font, label.text());
    cut = top + ink.maxY() > b.height() + kSlack;
    const float width = std::min(gfx::MeasureLine(font, label.text()), b.width());
    float x = b.x();
    if (label.textAlignment() == gfx::TextAlignment::Center) x += (b.width() - width) / 2;
    if (label.textAlignment() == gfx::TextAlignment::Right) x += b.width() - width;
    // What the label draws is held to its bounds.
    const gfx::Rect letters{x + ink.x(), b.y() + top + ink.y(), std::min(width, ink.width()), ink.height()};
    return InWindow(label, letters.intersection(b));
}

// Whether a drag that starts at the window point scrolls the scroll view.
bool DragScrolls(ui::Window& window, const ui::ScrollView& scroll, gfx::Point p)
{
    const auto hit = window.hitTest(p, nullptr);
    if (!hit || (hit.get() != &scroll && !hit->isDescendantOf(&scroll))) return false;
    return hit.get() == &scroll || scroll.touchesShouldCancelInContentView(*hit);
}

// The widest strip along the way the view scrolls where a drag scrolls it,
// probed across its whole shown length.
float WidestDragPlace(ui::Window& window, const ui::ScrollView& scroll, gfx::Rect shown, bool sideways)
{
    float widest = 0, run = 0;
    const float from = sideways ? shown.y() : shown.x(), to = sideways ? shown.maxY() : shown.maxX();
    for (float across = from + kDragProbeStep / 2; across < to; across += kDragProbeStep) {
        bool all = true;
        for (int i = 0; i < kDragProbesAcross && all; ++i) {
            const float along = (i + 0.5f) / kDragProbesAcross;
            const gfx::Point p = sideways ? gfx::Point{shown.x() + along * shown.width(), across}
                                          : gfx::Point{across, shown.y() + along * shown.height()};
            all = DragScrolls(window, scroll, p);
        }
        run = all ? run + kDragProbeStep : 0;
        widest = std::max(widest, run);
    }
    return widest;
}

} // namespace

std::vector<std::string> LayoutFaults(ui::Window& window, const LayoutScope& scope)
{
    std::vector<std::string> faults;
    std::vector<Placed> controls;
    for (ui::View* v : Controls(window, scope)) {
        const gfx::Rect whole = InWindow(*v, v->bounds());
        if (ScrolledAway(*v, whole)) continue;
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
        if (const auto travel = scope.faderTravel ? scope.faderTravel(*v) : std::nullopt; travel && *travel < kShortestFader)
            faults.push_back(Name(*v) + " is too short a fader");
        if (auto* scroll = dynamic_cast<const ui::ScrollView*>(v); scroll && scroll->isScrollEnabled()) {
            const gfx::Size content = scroll->contentSize(), room = scroll->bounds().size;
            const bool sideways = content.width > room.width + kSlack, upwards = content.height > room.height + kSlack;
            if ((sideways || upwards) && std::max(sideways ? WidestDragPlace(window, *scroll, shown, true) : 0.0f,
                                                  upwards ? WidestDragPlace(window, *scroll, shown, false) : 0.0f) <
                                             kShortestDragPlace)
                faults.push_back(Name(*v) + " has no place a drag scrolls it");
        }
        controls.push_back({v, shown});
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (!Related(*controls[i].view, *controls[j].view) && Overlap(controls[i].shown, controls[j].shown))
                faults.push_back(Name(*controls[i].view) + " lies over " + Name(*controls[j].view));

    std::vector<Placed> captions;
    for (ui::View* v : Find(window, scope, [&](const ui::View& v) {
             auto* label = dynamic_cast<const ui::Label*>(&v);
             return label && !label->text().empty() && label->numberOfLines() == 1;
         })) {
        bool cut = false;
        const gfx::Rect text = TextOf(static_cast<ui::Label&>(*v), cut);
        if (ScrolledAway(*v, InWindow(*v, v->bounds()))) continue;
        if (cut) faults.push_back(Name(*v) + " cuts its text");
        if (!Covers(Visible(window, *v, text), text)) faults.push_back(Name(*v) + " is not wholly on the window");
        // Captions in controls are kept apart by the controls' own edges; free ones by space.
        const ui::View* holder = HoldingControl(*v, scope);
        const gfx::Rect spaced = text.insetBy(-kCaptionGap / 2, -kCaptionGap / 2);
        for (const Placed& other : captions) {
            const bool free = !holder && !HoldingControl(*other.view, scope);
            if (free && spaced.intersects(other.shown.insetBy(-kCaptionGap / 2, -kCaptionGap / 2)))
                faults.push_back(Name(*v) + " comes too close to " + Name(*other.view));
            else if (!free && Overlap(text, other.shown))
                faults.push_back(Name(*v) + " lies over " + Name(*other.view));
        }
        for (const Placed& control : controls)
            if (control.view != holder && !v->isDescendantOf(control.view) && Overlap(text, control.shown))
                faults.push_back(Name(*v) + " lies over " + Name(*control.view));
        captions.push_back({v, text});
    }
    return faults;
}

std::multiset<std::string> ShownControls(ui::Window& window, const LayoutScope& scope)
{
    std::multiset<std::string> out;
    // A scroll view stands for what it holds: a smaller one shows less of it at a time.
    for (ui::View* v : Find(window, scope, [&](const ui::View& v) { return TakesTouches(v, scope) && !InsideAnyControl(v, scope); }))
        out.insert(v->className() + " \"" + v->accessibilityTitle() + "\" " + std::to_string(v->tag()));
    return out;
}

} // namespace uitest
