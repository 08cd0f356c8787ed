#pragma once
// The look shared by every alert: a rounded box with a bold title, a
// message, text fields and buttons (two side by side, else one per row),
// and the dimming backdrop behind it. Alert views, action sheets and alert
// controllers all build their boxes with these.

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gfx {
class Context;
}

namespace ui {

class View;
class Label;
class Button;
class TextField;

enum class AlertButtonRole { Default, Cancel, Destructive };

struct AlertParts {
    Label* title = nullptr;
    Label* message = nullptr;
    std::vector<TextField*> fields;
    std::vector<Button*> buttons;        // in display order
    std::vector<AlertButtonRole> roles;  // the same order
    bool sheet = false;                  // one button per row, cancel set apart
};

inline constexpr float kAlertWidth = 270;
inline constexpr float kSheetWidth = 304;

// Makes the parts' views (subviews of `box`; a field outlives the boxes it is put in).
std::shared_ptr<Label> MakeAlertLabel(View& box, const std::string& text, bool title);
std::shared_ptr<Button> MakeAlertButton(View& box, const std::string& title, AlertButtonRole role, bool bold);
// Whether the button at `index` is drawn bold. An alert that prefers a button
// (the one Return presses; -1 for none) shows that one so, as a desktop
// dialog shows its default button; otherwise the cancel button is bold.
bool IsBoldAlertButton(AlertButtonRole role, int index, int preferredIndex);
std::shared_ptr<TextField> MakeAlertField(const std::string& placeholder, bool secure);

// Lays the parts out from the top of the box at the width; returns the height they take.
float LayoutAlertParts(const AlertParts& parts, float width);

// The full-window view behind an alert's box. A tap on it, not on the box,
// goes to `onTap` with where it was (window coordinates): a popover sheet
// takes it as its cancel, an alert's owner may keep it for after the answer.
class AlertBackdropView : public View {
public:
    using View::View;
    std::string className() const override { return "AlertBackdropView"; }
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    std::function<void(gfx::Point)> onTap;
};

// The box itself: opaque, for nothing behind it to show through (there is
// no blur here to make a see-through box readable), with a hairline above
// every button but one at its top edge, and an edge of its own when it
// stands beside its button over the screen (`framed`).
void DrawAlertBox(gfx::Context& cx, gfx::Rect bounds, const std::vector<Button*>& buttons, bool framed);

// A full-window backdrop (dimmed, or clear for popovers) in the key window.
std::shared_ptr<AlertBackdropView> MakeAlertBackdrop(View& window, bool dimmed);

// Where a box of `size` goes beside `source` (window coordinates) within
// `area`: below, above, right or left, as the permitted arrows allow.
gfx::Rect PlaceBesideSource(gfx::Size size, gfx::Rect source, gfx::Rect area, unsigned arrows);

} // namespace ui
