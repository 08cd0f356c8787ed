/*
 * Drives the running program for the browser tests: writes songs and folders below Documents, then
 * finds rows, bar buttons and alerts by their text and taps them through the simulated screen.
 * Nearly everything goes through top(), the browser on top of the Files stack, so the same helper
 * acts on another list once a controller is pushed or popped. Files can be written at any time,
 * but the helpers that reach the screen or the engine need a launched program. Actions settle the
 * interface before they return, so the next lookup sees their result, and they report a missing
 * target as false or null.
 */
#include "BrowserFixture.h"

#include "engine/MySynthEngine.h"
#include "engine/PlayerState.h"
#include "library/FilesViewController.h"
#include "library/MoveFilesViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/AlertSurface.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TextField.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "support/smf/SmfBuilder.h"

#include <algorithm>
#include <functional>

namespace browsertest {

namespace {

// Walks the view tree depth first, so texts come out in subview order. A button ends its branch,
// which keeps button titles out of the list; a hidden or empty label is left out, yet its subviews
// are still visited.
void CollectLabels(const ui::View& view, std::vector<std::string>& out)
{
    if (dynamic_cast<const ui::Button*>(&view)) return;
    if (auto* label = dynamic_cast<const ui::Label*>(&view); label && !label->isHidden() && !label->text().empty())
        out.push_back(label->text());
    for (const auto& child : view.subviews()) CollectLabels(*child, out);
}

} // namespace

BrowserFixture::BrowserFixture() = default;

std::string BrowserFixture::docs(const std::string& relative) const
{
    return relative.empty() ? sandbox.documents() : sandbox.documents() + "/" + relative;
}

std::string BrowserFixture::song(const std::string& relative, const std::string& sequenceName, int notes) const
{
    smf::TrackBuilder track;
    // An empty name writes no name event at all, which gives a song without a sequence name.
    if (!sequenceName.empty()) track.TrackName(0, sequenceName);
    track.Tempo(0, 500000);
    for (int i = 0; i < notes; ++i) track.NoteOn(0, 0, 60 + i % 12, 100).NoteOff(240, 0, 60 + i % 12);
    track.EndOfTrack();
    const smf::Bytes bytes = smf::FileBuilder(0, 480).Track(track).Build();
    return sandbox.writeFile("Documents/" + relative, std::string(bytes.begin(), bytes.end()));
}

std::string BrowserFixture::folder(const std::string& relative) const
{
    fnd::FileManager::createDirectory(docs(relative), true);
    return docs(relative);
}

MySynthEngine& BrowserFixture::engine() const { return *delegate->mySynthEngine(); }

FilesViewController& BrowserFixture::root() const { return *mainScreen().filesRootViewController(); }

// The top controller must be a FilesViewController, as the result of the cast is dereferenced
// unchecked.
FilesViewController& BrowserFixture::top() const
{
    auto top = mainScreen().filesNavigationController()->topViewController();
    return *std::dynamic_pointer_cast<FilesViewController>(top);
}

// Reads the lists behind the table and not its cells, so rows out of view are included. A folder
// gets a trailing slash: key "P" and folder "Pop" give "P:Pop/".
std::vector<std::string> BrowserFixture::rows() const
{
    FilesViewController& browser = top();
    std::vector<std::string> out;
    const auto& model = *browser.filesDataModel();
    for (int s = 0; s < model.numSections(); ++s)
        for (const auto& entry : browser.fileArrayForTableView(*browser.tableView(), s))
            out.push_back(model.keyForSection(s) + ":" + entry->fileName() + (entry->isFolder() ? "/" : ""));
    return out;
}

// Asks the browser for the cell of each row in turn, so results below the edge of the screen are
// listed too.
std::vector<std::string> BrowserFixture::searchResults() const
{
    std::vector<std::string> out;
    FilesViewController& browser = top();
    if (!browser.sdc() || !browser.isSearchTableDisplayed()) return out;
    ui::TableView& table = *browser.sdc()->searchResultsTableView();
    for (int s = 0; s < table.numberOfSections(); ++s)
        for (int r = 0; r < table.numberOfRowsInSection(s); ++r)
            out.push_back(browser.cellForRowAtIndexPath(table, {s, r})->accessibilityTitle());
    return out;
}

ui::TableViewCell* BrowserFixture::cell(const std::string& text) const
{
    ui::TableView* table = top().currentTableView();
    for (const auto& c : table->visibleCells())
        if (c->accessibilityTitle() == text) return c.get();
    return nullptr;
}

// Scrolling goes by file name but the tap by the text the cell shows. A row whose text differs
// from its file name is therefore found only if it is already in view.
bool BrowserFixture::tapRow(const std::string& text)
{
    FilesViewController& browser = top();
    ui::TableView* table = browser.currentTableView();
    // Scrolled to as the user would (the index strip or a flick) before the tap.
    for (int s = 0; s < table->numberOfSections() && !cell(text); ++s)
        for (int r = 0; r < table->numberOfRowsInSection(s); ++r) {
            const auto& entries = browser.fileArrayForTableView(*table, s);
            // The table's row count can differ from the number of entries, so the index is checked
            // before it is used.
            if (r < static_cast<int>(entries.size()) && entries[size_t(r)]->fileName() == text) {
                table->scrollToRowAtIndexPath({s, r}, ui::TableViewScrollPosition::Middle, false);
                // Lets the scrolled row get its cell, which the outer loop's condition looks for
                // to stop the search.
                ui().settle();
            }
        }
    ui().settle();
    ui::TableViewCell* target = cell(text);
    if (!target) return false;
    // Aims at the content and not at the accessory, where a button such as the picker's "+" takes
    // its own taps.
    const bool tapped = ui().tapView(target->contentView());
    ui().settle();
    return tapped;
}

// Items on the right are searched before those on the left, and the first match wins.
ui::BarButtonItem* BrowserFixture::barItem(const std::string& title) const
{
    ui::NavigationItem& item = top().navigationItem();
    for (const auto* items : {&item.rightBarButtonItems(), &item.leftBarButtonItems()})
        for (const auto& b : *items)
            if (b->displayTitle() == title) return b.get();
    return nullptr;
}

bool BrowserFixture::pressBarItem(const std::string& title)
{
    ui().settle();
    ui::BarButtonItem* item = barItem(title);
    if (!item || !item->view()) return false;
    const bool tapped = ui().tapView(*item->view());
    ui().settle();
    return tapped;
}

std::string BrowserFixture::alert() const
{
    ui().settle();
    auto alerts = ui().findAll([](const ui::View& v) { return dynamic_cast<const ui::AlertSurface*>(&v) != nullptr; });
    if (alerts.empty()) return {};
    std::vector<std::string> texts;
    CollectLabels(*alerts.front(), texts);
    std::string shown;
    // Only the first two labels count. Two give "MIDI file has changed.|Save edits?"; a single one
    // gives no bar.
    for (size_t i = 0; i < texts.size() && i < 2; ++i) shown += (i ? "|" : "") + texts[i];
    return shown;
}

bool BrowserFixture::answerAlert(const std::string& text, const std::string& button)
{
    ui().settle();
    ui::TextField* field = ui().alertField(0);
    if (!field) return false;
    // Emptied first, since typing adds to what is there: "y" typed after "a" must give "y", not
    // "ay".
    field->setText("");
    if (!ui().typeInAlertField(0, text)) return false;
    const bool pressed = ui().pressAlertButton(button);
    ui().settle();
    return pressed;
}

// Sorted, so a comparison does not depend on the order in which rows were selected.
std::vector<ui::IndexPath> BrowserFixture::selectedRows() const
{
    std::vector<ui::IndexPath> rows = top().currentTableView()->indexPathsForSelectedRows();
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool BrowserFixture::moveWithPicker(const std::vector<std::string>& names, const std::string& folder)
{
    if (!pressBarItem(ui::Device::current().isPad() ? "Move Songs" : "Move")) return false;
    auto* picker = dynamic_cast<MoveFilesViewController*>(mainScreen().filesNavigationController()->topViewController().get());
    if (!picker) return false;
    ui().settle();
    // Ticks only rows in view and does not report a name it did not find, so callers should name
    // rows that fit on the screen.
    for (const auto& c : picker->tableView()->visibleCells())
        if (std::find(names.begin(), names.end(), c->accessibilityTitle()) != names.end()) ui().tapView(c->contentView());
    // Back to the browser first: tapRow() and pressBarItem() act on the top controller, which is
    // the picker until now.
    mainScreen().filesNavigationController()->popViewController(false);
    ui().settle();
    if (!tapRow(folder) || !pressBarItem("Move Here")) return false;
    ui().advanceMs(300);
    return true;
}

// Sets both flags before running the engine's update by hand, so the end is handled at once
// without waiting for the song or the timer.
void BrowserFixture::endSong()
{
    gPlayerState->stopAtSongEnd = 1;
    gPlayerState->songEnded = 1;
    engine().updateTimerSelector();
    ui().settle();
}

} // namespace browsertest
