#pragma once
// Drives one window as a person would: taps on a point or on a view found
// by tag, class or title, drags, several fingers at once, keys and typing,
// alert buttons by title or index, time on the virtual clock, questions
// about the view tree and a picture of the window.
//
// Every gesture ends with a frame (layout and drawing), as the run loop
// would do after an input event.

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class NavigationItem;
class PickerView;
class DocumentPickerViewController;
class SearchBar;
class TextField;
}

namespace uitest {

class UiDriver {
public:
    explicit UiDriver(ui::Window& window) : mWindow(window) {}

    ui::Window& window() { return mWindow; }

    // One turn of the main loop (posted work, due timers) and a frame.
    void settle();
    // Runs the main loop for `ms` of (virtual) time, then a frame.
    void advanceMs(int64_t ms);

    // --- Finding views (visible ones, front-most first) ---
    std::vector<ui::View*> findAll(const std::function<bool(const ui::View&)>& match) const;
    ui::View* findByTag(int tag) const;
    ui::View* findByTitle(const std::string& title) const;
    ui::View* findByClass(const std::string& className) const;
    // True when a tap on the middle of the view's visible part reaches it (or
    // one of its subviews): nothing covers it there, as a person sees it.
    bool isOnTop(const ui::View& view) const;
    // One line per view, indented by depth: class, frame, tag, title.
    std::string dumpTree() const;
    // The titles of the item's right bar buttons as the bar shows them, from
    // the right edge leftwards (by where their views stand in the window).
    static std::vector<std::string> rightBarTitlesFromEdge(const ui::NavigationItem& item);

    // --- Touches, window coordinates ---
    // With `modifiers` (KeyModifier bits) held, as a click with Shift.
    void tap(gfx::Point p, int taps = 1, unsigned modifiers = 0);
    // Taps the middle of the view's visible part; false when it is not on screen.
    bool tapView(const ui::View& view);
    bool tapTag(int tag);
    bool tapTitle(const std::string& title);
    bool tapClass(const std::string& className);
    void drag(gfx::Point from, gfx::Point to, int steps = 5);
    // The mouse's middle button at the point; whether something took it.
    bool middleClick(gfx::Point p);
    // Turns a picker's wheel to the row as a finger would (a row chosen in
    // code tells nobody): it rests one row away, the row is tapped and the
    // wheel settles. False when the row cannot be shown or the wheel missed it.
    bool chooseRow(ui::PickerView& picker, int row, int component = 0);
    // Separate fingers: the id stays with the finger until up or cancel.
    // `modifiers`: the keys held meanwhile (KeyModifier bits).
    int touchDown(gfx::Point p, unsigned modifiers = 0);
    void touchMove(int id, gfx::Point p);
    void touchUp(int id, unsigned modifiers = 0);
    void touchCancel(int id);

    // --- Keyboard, the way the backends send it (KeyRouting.h) ---
    // Typed text for the first responder; false when there is none to take it.
    bool type(const std::string& text);
    // What an input method is composing, its caret a byte offset in it (the
    // end by default); an empty text ends the composition.
    bool compose(const std::string& text, size_t caret = std::string::npos);
    // A key ({ui::Key::Tab, ui::KeyModifierShift}); whether something took it.
    bool pressKey(const ui::KeyEvent& key);

    // --- Search bars (the front-most one on screen) ---
    ui::SearchBar* searchBar() const;
    // Taps into the bar's field unless it is being edited already, then
    // types the text one character at a time, as keys would arrive.
    bool typeInSearchBar(const std::string& text);
    // Taps the bar's Cancel button, whatever it is titled now.
    bool pressSearchCancel();

    // --- The document picker (the front-most one on screen) ---
    ui::DocumentPickerViewController* documentPicker() const;
    // Goes to the file's folder in the picker, waits for its listing and taps
    // the file's row; true when that picked it (the picker went away).
    bool pickDocument(const std::string& path);
    // Export: goes to the folder and taps "Save Here"; true when the picker went away.
    bool pickExportFolder(const std::string& folder);
    // Waits (real time) until the picker's folder is listed.
    bool waitForDocumentPicker(double timeoutSeconds = 10);
    bool cancelDocumentPicker();

    // --- Alerts (alert controllers, alert views, action sheets) ---
    bool pressAlertButton(const std::string& title);
    bool pressAlertButton(int index);
    // The text fields of the front-most alert.
    bool typeInAlertField(int index, const std::string& text);
    ui::TextField* alertField(int index) const;
    // The titles of the front-most alert's buttons drawn bold, in index order.
    std::vector<std::string> boldAlertButtons() const;
    // The colour the front-most alert draws that button's title in; none without the button.
    std::optional<gfx::Color> alertButtonColor(const std::string& title) const;

    // Draws what is pending and writes the window as a PNG.
    bool renderPNG(const std::string& path);

private:
    ui::View* frontAlert() const;
    gfx::Point lastPoint(int id) const;
    void lift(int id, ui::TouchPhase phase, unsigned modifiers = 0);
    ui::Window& mWindow;
    int mNextId = 1;
    std::vector<std::pair<int, gfx::Point>> mFingers;
};

} // namespace uitest
