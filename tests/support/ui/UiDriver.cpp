/*
 * Finds views by walking the window's tree and sends input to that window, following each event
 * with a turn of the main loop and a frame. Searches go through Collect, and taps by tag, title or
 * class hand the view they found to tapView, which turns it into a window point for touchDown and
 * touchUp. Touches share mFingers, the last point of each finger still down, so lifting one needs
 * only its id. The helpers for pickers, search bars and alerts look up their view afresh on each
 * call and are built from the same searches and taps.
 */
#include "support/ui/UiDriver.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertSurface.h"
#include "platform/ui/Button.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace uitest {

namespace {

// A hidden or nearly transparent ancestor hides the view too, so the walk goes up to the root.
// Each alpha is judged alone, not multiplied: a view at 0.05 inside another at 0.05 still counts
// as shown.
bool Shown(const ui::View& v)
{
    for (const ui::View* p = &v; p; p = p->superview())
        if (p->isHidden() || p->alpha() < 0.01f) return false;
    return v.window() != nullptr;
}

void Collect(ui::View& v, const std::function<bool(const ui::View&)>& match, std::vector<ui::View*>& out)
{
    // A hidden view drops its whole subtree. Alpha and the window are not looked at here, so a
    // search that cares about them calls Shown in its match.
    if (v.isHidden()) return;
    // Front-most first: later subviews lie above earlier ones.
    auto subs = v.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) Collect(**it, match, out);
    // The view follows its own subviews: with subviews A and B, B on top, the order is B, A, then
    // the view itself.
    if (match(v)) out.push_back(&v);
}

// Unlike Collect, this goes into hidden views as well. The hidden mark shows a view's own flag, so
// views below a hidden one are printed without it.
void Dump(const ui::View& v, int depth, std::ostringstream& out)
{
    gfx::Rect f = v.frame();
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << v.className() << " (" << f.x() << "," << f.y() << ","
        << f.width() << "," << f.height() << ")";
    if (v.tag()) out << " tag=" << v.tag();
    if (auto t = v.accessibilityTitle(); !t.empty()) out << " \"" << t << "\"";
    if (v.isHidden()) out << " hidden";
    out << "\n";
    for (auto& s : v.subviews()) Dump(*s, depth + 1, out);
}

} // namespace

void UiDriver::settle()
{
    // The loop runs before the drawing, so that changes made by posted work and due timers are in
    // this frame.
    fnd::RunLoop::main().runOnce(0);
    mWindow.displayIfNeeded();
}

void UiDriver::advanceMs(int64_t ms)
{
    fnd::RunLoop::main().runForMs(ms);
    // Display is asked for once, after the whole span, however many timers fired within it.
    mWindow.displayIfNeeded();
}

std::vector<ui::View*> UiDriver::findAll(const std::function<bool(const ui::View&)>& match) const
{
    std::vector<ui::View*> out;
    Collect(mWindow, match, out);
    return out;
}

ui::View* UiDriver::findByTag(int tag) const
{
    // Shown is not asked, so a transparent view can be returned here; tapView then refuses it.
    auto all = findAll([tag](const ui::View& v) { return v.tag() == tag; });
    return all.empty() ? nullptr : all.front();
}

ui::View* UiDriver::findByTitle(const std::string& title) const
{
    // A button holds a label with its title: the button is the one to find.
    auto all = findAll([&](const ui::View& v) { return v.accessibilityTitle() == title && Shown(v); });
    // Subviews are collected before their parents, so a button's label comes ahead of the button
    // and the first match alone would be the label.
    for (auto* v : all)
        if (dynamic_cast<ui::Control*>(v)) return v;
    return all.empty() ? nullptr : all.front();
}

ui::View* UiDriver::findByClass(const std::string& name) const
{
    auto all = findAll([&](const ui::View& v) { return v.className() == name; });
    return all.empty() ? nullptr : all.front();
}

std::string UiDriver::dumpTree() const
{
    std::ostringstream out;
    Dump(mWindow, 0, out);
    return out.str();
}

std::vector<std::string> UiDriver::rightBarTitlesFromEdge(const ui::NavigationItem& item)
{
    std::vector<std::pair<float, std::string>> shown;
    // Items without a view, or whose view is not on screen, are left out.
    for (const auto& b : item.rightBarButtonItems())
        if (auto v = b->view(); v && Shown(*v))
            shown.emplace_back(v->convertRectToView(v->bounds(), nullptr).maxX(), b->displayTitle());
    // Right edges at 300 and 360 give the title at 360 first. The stable sort keeps the item's own
    // order where edges are equal.
    std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> titles;
    for (auto& [x, title] : shown) titles.push_back(std::move(title));
    return titles;
}

void UiDriver::tap(gfx::Point p, int taps, unsigned modifiers)
{
    // Each round is a new finger with its own id, and the window settles after the touch and after
    // the lift: two taps make four events, each with its own turn of the loop.
    for (int i = 0; i < taps; ++i) {
        int id = touchDown(p, modifiers);
        touchUp(id, modifiers);
    }
}

bool UiDriver::isOnTop(const ui::View& view) const
{
    if (!Shown(view)) return false;
    gfx::Rect r = view.convertRectToView(view.bounds(), nullptr).intersection(mWindow.bounds());
    if (r.isEmpty()) return false;
    // The hit is usually the deepest view at that point, such as a label in a button, so the walk
    // up from it looks for the view asked about.
    auto hit = mWindow.hitTest(r.center(), nullptr);
    for (const ui::View* v = hit.get(); v; v = v->superview())
        if (v == &view) return true;
    return false;
}

// True means that the tap was sent, not that this view got it: a view lying above takes the touch
// and the answer is still true. Use isOnTop where that matters.
bool UiDriver::tapView(const ui::View& view)
{
    if (!Shown(view)) return false;
    // Clipping to the window keeps the point on screen: a view reaching from x = -40 to 60 is cut
    // to 0 to 60 and tapped at x = 30.
    gfx::Rect r = view.convertRectToView(view.bounds(), nullptr).intersection(mWindow.bounds());
    if (r.isEmpty()) return false;
    tap(r.center());
    return true;
}

bool UiDriver::chooseRow(ui::PickerView& picker, int row, int component)
{
    // Row 3 starts from row 2, and row 0, which has none before it, from row 1. Starting on the
    // row itself would leave the tap nothing to change.
    picker.selectRow(row > 0 ? row - 1 : row + 1, component, false);
    settle();
    auto rowView = picker.viewForRow(row, component);
    if (!rowView || !tapView(*rowView)) return false;
    // The tap only sets the wheel going; the selection is read after a second of loop time, when
    // it has had time to come to rest.
    advanceMs(1000);
    return picker.selectedRowInComponent(component) == row;
}

bool UiDriver::tapTag(int tag)
{
    auto* v = findByTag(tag);
    return v && tapView(*v);
}

bool UiDriver::tapTitle(const std::string& title)
{
    auto* v = findByTitle(title);
    return v && tapView(*v);
}

bool UiDriver::tapClass(const std::string& name)
{
    auto* v = findByClass(name);
    return v && tapView(*v);
}

void UiDriver::drag(gfx::Point from, gfx::Point to, int steps)
{
    int id = touchDown(from);
    // At least one step, which avoids a division by zero below and still sends a move to the end
    // point.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // t ends at 1, so the last move lands on the end point: from x = 0 to 100 in 5 steps the
        // moves go to 20, 40, 60, 80 and 100.
        float t = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(id, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    touchUp(id);
}

bool UiDriver::middleClick(gfx::Point p)
{
    const bool taken = mWindow.sendMiddleClick(p);
    settle();
    return taken;
}

gfx::Point UiDriver::lastPoint(int id) const
{
    for (auto& [i, p] : mFingers)
        if (i == id) return p;
    // An id that is not down gives a default point.
    return {};
}

int UiDriver::touchDown(gfx::Point p, unsigned modifiers)
{
    // Ids count up and are not reused within one driver, so a later finger cannot be mistaken for
    // an earlier one.
    int id = mNextId++;
    mFingers.push_back({id, p});
    mWindow.sendTouches({{id, ui::TouchPhase::Began, p}}, fnd::Clock::nowSeconds(), modifiers);
    settle();
    return id;
}

void UiDriver::touchMove(int id, gfx::Point p)
{
    // Only the finger that moved is sent, and its new point is kept because lift reports the
    // finger there.
    for (auto& [i, q] : mFingers)
        if (i == id) q = p;
    mWindow.sendTouches({{id, ui::TouchPhase::Moved, p}}, fnd::Clock::nowSeconds());
    settle();
}

static void Forget(std::vector<std::pair<int, gfx::Point>>& fingers, int id)
{
    fingers.erase(std::remove_if(fingers.begin(), fingers.end(), [id](auto& f) { return f.first == id; }),
                  fingers.end());
}

void UiDriver::lift(int id, ui::TouchPhase phase, unsigned modifiers)
{
    // The point must be read before Forget removes the entry, or the event would carry a default
    // point.
    gfx::Point p = lastPoint(id);
    Forget(mFingers, id);
    mWindow.sendTouches({{id, phase, p}}, fnd::Clock::nowSeconds(), modifiers);
    settle();
}

void UiDriver::touchUp(int id, unsigned modifiers) { lift(id, ui::TouchPhase::Ended, modifiers); }
void UiDriver::touchCancel(int id) { lift(id, ui::TouchPhase::Cancelled); }

bool UiDriver::type(const std::string& text)
{
    // The answer is the window's own, taken before the loop turns; what the text sets off later
    // does not change it.
    const bool taken = mWindow.sendText(text);
    settle();
    return taken;
}

bool UiDriver::compose(const std::string& text, size_t caret)
{
    // The default caret, npos, is cut down to the text's length, which puts it at the end: 2 for
    // "ka".
    const bool taken = mWindow.sendComposition(text, std::min(caret, text.size()));
    settle();
    return taken;
}

bool UiDriver::pressKey(const ui::KeyEvent& key)
{
    const bool taken = mWindow.sendKey(key);
    settle();
    return taken;
}

ui::SearchBar* UiDriver::searchBar() const
{
    auto all = findAll([](const ui::View& v) { return dynamic_cast<const ui::SearchBar*>(&v) && Shown(v); });
    // The match has already tested the type, so a static_cast is enough.
    return all.empty() ? nullptr : static_cast<ui::SearchBar*>(all.front());
}

bool UiDriver::typeInSearchBar(const std::string& text)
{
    auto* bar = searchBar();
    if (!bar) return false;
    // The bar is asked again after the tap, because tapView also returns true when another view
    // took the touch.
    if (!bar->isFirstResponder() && (!tapView(bar->textField()) || !bar->isFirstResponder())) return false;
    for (size_t i = 0; i < text.size();) {
        // Counts the bytes of one UTF-8 character by taking in the continuation bytes (10xxxxxx)
        // after the first. An "é" is C3 A9, so n becomes 2 and both bytes go out in one call.
        size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        // Stopping here leaves the characters typed so far in the field.
        if (!type(text.substr(i, n))) return false;
        i += n;
    }
    return true;
}

bool UiDriver::pressSearchCancel()
{
    auto* bar = searchBar();
    return bar && bar->showsCancelButton() && tapView(bar->cancelButton());
}

ui::DocumentPickerViewController* UiDriver::documentPicker() const
{
    // It is the view's controller that is tested, not the view's class.
    auto all = findAll([](const ui::View& v) {
        return dynamic_cast<ui::DocumentPickerViewController*>(v.viewController()) && Shown(v);
    });
    return all.empty() ? nullptr : static_cast<ui::DocumentPickerViewController*>(all.front()->viewController());
}

bool UiDriver::waitForDocumentPicker(double timeoutSeconds)
{
    auto* picker = documentPicker();
    if (!picker) return false;
    bool listed = fnd::RunLoop::main().runUntil([picker] { return !picker->isLoading(); }, timeoutSeconds);
    // One more frame after loading, so that callers look for rows in a window that is up to date.
    settle();
    return listed;
}

// Shows `folder` in the picker unless it shows it already.
static void GoTo(ui::DocumentPickerViewController& picker, const std::string& folder)
{
    // Links are resolved before comparing, so a folder reached through a link counts as the one it
    // points to. For a path that does not exist realpath gives null, and the text is compared as
    // it stands.
    char* real = realpath(folder.c_str(), nullptr);
    std::string resolved = real ? real : folder;
    std::free(real);
    if (picker.directory() != resolved) picker.setDirectory(folder);
}

bool UiDriver::pickDocument(const std::string& path)
{
    auto* picker = documentPicker();
    if (!picker) return false;
    GoTo(*picker, fnd::DeletingLastPathComponent(path));
    if (!waitForDocumentPicker()) return false;
    // Looked up only once the listing is complete, since an entry still being loaded would seem to
    // be missing.
    auto ip = picker->indexPathForEntry(fnd::LastPathComponent(path));
    if (!ip) return false;
    auto& table = picker->tableView();
    // The row is brought into view and drawn first, because tapView needs a point inside the
    // window.
    table.scrollToRowAtIndexPath(*ip, ui::TableViewScrollPosition::Middle, false);
    settle();
    auto cell = table.cellForRowAtIndexPath(*ip);
    if (!cell || !tapView(*cell)) return false;
    settle();
    // Only the address is compared, as the picker may be gone by now. Another picker in front also
    // counts as this one having left.
    return documentPicker() != picker;
}

bool UiDriver::pickExportFolder(const std::string& folder)
{
    auto* picker = documentPicker();
    if (!picker) return false;
    GoTo(*picker, folder);
    if (!waitForDocumentPicker() || !tapTitle("Save Here")) return false;
    settle();
    return documentPicker() != picker;
}

bool UiDriver::cancelDocumentPicker()
{
    auto* picker = documentPicker();
    if (!picker) return false;
    std::vector<ui::View*> found;
    // The search starts at the picker's own view, so a "Cancel" elsewhere in the window is not
    // pressed.
    Collect(*picker->view(), [](const ui::View& v) { return v.accessibilityTitle() == "Cancel" && Shown(v); }, found);
    // Labels with this title are passed over; the first control that can be tapped decides the
    // result.
    for (auto* v : found)
        if (dynamic_cast<ui::Control*>(v) && tapView(*v)) {
            settle();
            return documentPicker() != picker;
        }
    return false;
}

ui::View* UiDriver::frontAlert() const
{
    // With alerts stacked in the window, the one lying on top comes first.
    auto all = findAll([](const ui::View& v) { return dynamic_cast<const ui::AlertSurface*>(&v) != nullptr; });
    return all.empty() ? nullptr : all.front();
}

bool UiDriver::pressAlertButton(const std::string& title)
{
    // A dynamic_cast of null gives null, so one check covers both no alert and a failed cast.
    auto* alert = dynamic_cast<ui::AlertSurface*>(frontAlert());
    if (!alert) return false;
    for (auto* b : alert->alertButtons())
        if (b->currentTitle() == title) return tapView(*b);
    return false;
}

bool UiDriver::pressAlertButton(int index)
{
    auto* alert = dynamic_cast<ui::AlertSurface*>(frontAlert());
    if (!alert) return false;
    auto buttons = alert->alertButtons();
    // Indexes follow the order of alertButtons: with two buttons 0 and 1 are tapped, while -1 and
    // 2 are refused.
    if (index < 0 || static_cast<size_t>(index) >= buttons.size()) return false;
    return tapView(*buttons[static_cast<size_t>(index)]);
}

ui::TextField* UiDriver::alertField(int index) const
{
    auto* alert = dynamic_cast<ui::AlertSurface*>(frontAlert());
    if (!alert) return nullptr;
    auto fields = alert->alertTextFields();
    return index >= 0 && static_cast<size_t>(index) < fields.size() ? fields[static_cast<size_t>(index)] : nullptr;
}

std::vector<std::string> UiDriver::boldAlertButtons() const
{
    // An empty list can mean that there is no alert or that none of its buttons is bold.
    std::vector<std::string> titles;
    auto* alert = dynamic_cast<ui::AlertSurface*>(frontAlert());
    if (!alert) return titles;
    for (ui::Button* b : alert->alertButtons())
        if (b->titleLabel()->font().weight() == gfx::FontWeight::Bold) titles.push_back(b->currentTitle());
    return titles;
}

std::optional<gfx::Color> UiDriver::alertButtonColor(const std::string& title) const
{
    auto* alert = dynamic_cast<ui::AlertSurface*>(frontAlert());
    if (!alert) return std::nullopt;
    // The colour is the one for the button's present state, so a disabled button reports its
    // disabled colour.
    for (ui::Button* b : alert->alertButtons())
        if (b->currentTitle() == title) return b->titleColorForState(b->state());
    return std::nullopt;
}

bool UiDriver::typeInAlertField(int index, const std::string& text)
{
    auto* field = alertField(index);
    // The text goes to the window and from there to the first responder, so the tap has to move
    // the focus into this field first.
    return field && tapView(*field) && type(text);
}

bool UiDriver::renderPNG(const std::string& path)
{
    // Posted work and due timers run first, so their changes are in the picture.
    settle();
    return mWindow.snapshot(path);
}

} // namespace uitest
