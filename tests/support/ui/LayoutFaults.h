#pragma once
// What keeps a person from using a layout at the size it is shown at, as one
// line per fault (none: the layout is sound):
// - a control (a `ui::Control`, a scroll view, the section index, or a view
//   the caller names as taking touches itself) not wholly on the window and
//   inside what clips it, not what a tap on its middle reaches, or lying over
//   another control;
// - a slider shorter than `kShortestSlider`, a vertical fader the caller
//   names whose knob travels less than `kShortestFader` from one end of its
//   range to the other;
// - a scroll view with more to show than it has room for, but no place
//   `kShortestDragPlace` across where a drag scrolls it (what it holds would
//   then be reached by the wheel alone);
// - a caption (a label, in a control or not) whose text its bounds cut, whose
//   letters lie over another caption's or, neither in a control, come closer
//   to them than `kCaptionGap`, or lie over a control other than the one
//   holding it.
// What a scroll view holds is looked at as it is shown; what its scrolling
// has put beyond its edges is left alone (it scrolls into view).

#include "platform/graphics/Geometry.h"

#include <functional>
#include <optional>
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
// A shorter travel puts more than three of a MIDI level's 128 steps under
// each point the pointer moves, so a level cannot be set by dragging.
inline constexpr float kShortestFader = 40;
// Narrower, a strip that scrolls is a target a person has to aim the pointer at.
inline constexpr float kShortestDragPlace = 14;
// Closer, two captions' letters run together and read as one: lines of
// text at these sizes keep about this much between one's baseline and the
// next one's capitals.
inline constexpr float kCaptionGap = 4;

struct LayoutScope {
    // Only this view and what it holds (a presented screen); the whole window when null.
    const ui::View* within = nullptr;
    // The program's own views that take touches without being controls.
    std::function<bool(const ui::View&)> takesTouches;
    // The program's own vertical faders (a mixer's volume): how far the
    // knob of each travels over its range (none for any other view), held
    // to kShortestFader.
    std::function<std::optional<float>(const ui::View&)> faderTravel;
};

std::vector<std::string> LayoutFaults(ui::Window& window, const LayoutScope& scope = {});

// One line per control shown ("class title tag"), to compare what two sizes show.
std::multiset<std::string> ShownControls(ui::Window& window, const LayoutScope& scope = {});

} // namespace uitest
