#pragma once
// What keeps a person from using a layout at the size it is shown at, as one
// line per fault (none: the layout is sound):
// - a control (a `ui::Control`, a scroll view, the section index, or a view
//   the caller names as taking touches itself) not wholly on the window and
//   inside what clips it, not what a tap on its middle reaches, or lying over
//   another control;
// - a slider shorter than `kShortestSlider`;
// - a caption (a label outside the controls) whose text its bounds cut, or
//   that lies over another caption or a control.
// Controls inside a scroll view count as the scroll view: they scroll into view.

#include "platform/graphics/Geometry.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace ui {
class View;
class Window;
}

namespace uitest {

// Shorter, a slider cannot set a song's place or a level with any precision.
inline constexpr float kShortestSlider = 100;

struct LayoutScope {
    // Only this view and what it holds (a presented screen); the whole window when null.
    const ui::View* within = nullptr;
    // The program's own views that take touches without being controls.
    std::function<bool(const ui::View&)> takesTouches;
};

std::vector<std::string> LayoutFaults(ui::Window& window, const LayoutScope& scope = {});

// One line per control shown ("class title tag"), to compare what two sizes show.
std::multiset<std::string> ShownControls(ui::Window& window, const LayoutScope& scope = {});

} // namespace uitest
