/*
 * Drives the playlist screens through taps and drags, and reads or writes the playlist files
 * behind them. The helpers that act on a table or a bar find their target by its shown text or
 * row, send the touch and let the UI settle before they return, so a test can check the result at
 * once. Larger steps chain smaller ones: opening the song picker opens the playlist, which taps a
 * row of the list. Failure comes back as false, null or a placeholder string, so the test has to
 * check it.
 */
#include "PlaylistsFixture.h"

#include "engine/MySynthEngine.h"
#include "library/AllPlaylistsViewController.h"
#include "library/OnePlaylistViewController.h"
#include "library/PlaylistFile.h"
#include "library/PlaylistStore.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "shell/OrvantaViewController.h"
#include "support/smf/SmfBuilder.h"

#include <algorithm>

namespace playliststest {

void PlaylistsFixture::launchOnPlaylists(const std::string& device, bool portrait)
{
    launch(device, portrait);
    tapTab(1);
    ui().settle();
}

AllPlaylistsViewController& PlaylistsFixture::lists() const { return *mainScreen().allPlaylistsViewController(); }

// The cast gives null when the controller on top is not an open playlist, such as the list of
// playlists.
OnePlaylistViewController* PlaylistsFixture::open() const
{
    return dynamic_cast<OnePlaylistViewController*>(mainScreen().playlistsNavigationController()->topViewController().get());
}

std::vector<std::string> PlaylistsFixture::listFile() const
{
    const ORVAllPlaylists list = ORVAllPlaylists::openStandard();
    return *list.fileArray();
}

// An existing playlist without songs gives an empty vector, which keeps it distinct from the
// "<missing>" entry.
std::vector<std::string> PlaylistsFixture::playlistFile(const std::string& name) const
{
    const ORVPlaylist playlist(fnd::Sandbox::preferencesPath() + "/" + name + ".playlist");
    return playlist.fileArray() ? *playlist.fileArray() : std::vector<std::string>{"<missing>"};
}

std::vector<std::string> PlaylistsFixture::playlistOnDisk(const std::string& name) const
{
    // Pending saves have to finish first, or the file could still hold the previous songs. The
    // property list is then read directly, not through ORVPlaylist.
    WaitForPlaylistSaves();
    const auto stored = fnd::ReadPropertyListFile(fnd::Sandbox::preferencesPath() + "/" + name + ".playlist");
    const fnd::Value* files = stored ? stored->find("Files") : nullptr;
    // An unreadable file, an absent "Files" key and a value that is not an array all give the same
    // answer.
    if (!files || !files->asArray()) return {"<missing>"};
    std::vector<std::string> songs;
    // An entry that is not a name leaves a placeholder, so the later songs keep their positions.
    for (const fnd::Value& entry : *files->asArray()) songs.push_back(fnd::WrittenString(entry).value_or("<not a name>"));
    return songs;
}

void PlaylistsFixture::writePlaylist(const std::string& name, const std::vector<std::string>& songs) const
{
    // A failed ASSERT leaves only this function; the calling test runs on unless it checks for the
    // failure.
    ASSERT_TRUE(ORVPlaylist::createNewFileNoExt(fnd::Sandbox::preferencesPath() + "/" + name));
    ORVPlaylist playlist(ORVPlaylist::pathForName(name));
    *playlist.fileArray() = songs;
    ASSERT_TRUE(playlist.save());
    // (A list file made now names the playlist files it finds, this one too.)
    ORVAllPlaylists list = ORVAllPlaylists::openStandard();
    const auto& listed = *list.fileArray();
    // List entries carry the extension, while `name` comes without it. The search keeps the
    // playlist from being listed twice.
    if (std::find(listed.begin(), listed.end(), name + ".playlist") == listed.end()) list.addNewPlaylist(name + ".playlist");
    ASSERT_TRUE(list.save());
}

// Values out of range leave an event out: an empty name, a bpm of 0 or less, or sharps below -7.
// That is how a test gets a song without tempo or key.
std::string PlaylistsFixture::songWith(const std::string& relative, int bpm, int sharps, bool minor,
                                       const std::string& name) const
{
    smf::TrackBuilder track;
    if (!name.empty()) track.TrackName(0, name);
    // Tempo is written as microseconds per quarter note in whole numbers: 120 gives 500000, 90
    // gives 666666.
    if (bpm > 0) track.Tempo(0, 60000000 / bpm);
    if (sharps > -8) track.KeySignature(0, sharps, minor);
    track.NoteOn(0, 0, 60, 100).NoteOff(240, 0, 60).EndOfTrack();
    const smf::Bytes bytes = smf::FileBuilder(0, 480).Track(track).Build();
    // The string is built from the byte range because MIDI data contains zero bytes, which would
    // end a C string early.
    sandbox.writeFile("Documents/" + relative, std::string(bytes.begin(), bytes.end()));
    return relative;
}

std::vector<std::string> PlaylistsFixture::rowTexts(ui::TableView& table) const
{
    std::vector<std::string> out;
    for (int r = 0; r < table.numberOfRowsInSection(0); ++r) {
        table.scrollToRowAtIndexPath({0, r}, ui::TableViewScrollPosition::Middle, false);
        ui().settle();
        auto cell = table.cellForRowAtIndexPath({0, r});
        // A row without a cell still adds an entry, so index r in the result is row r. The table
        // is left scrolled to its last row.
        out.push_back(cell ? cell->accessibilityTitle() : "<no cell>");
    }
    return out;
}

// The text must match exactly, and the first matching row wins. False means either that no row
// matched or that the tap failed.
bool PlaylistsFixture::tapRowOf(ui::TableView& table, const std::string& text)
{
    for (int r = 0; r < table.numberOfRowsInSection(0); ++r) {
        table.scrollToRowAtIndexPath({0, r}, ui::TableViewScrollPosition::Middle, false);
        ui().settle();
        auto cell = table.cellForRowAtIndexPath({0, r});
        if (cell && cell->accessibilityTitle() == text) {
            const bool tapped = ui().tapView(cell->contentView());
            ui().settle();
            return tapped;
        }
    }
    return false;
}

bool PlaylistsFixture::pressItemOf(ui::ViewController& screen, const std::string& title)
{
    ui().settle();
    ui::NavigationItem& item = screen.navigationItem();
    // Right-hand items are searched before left-hand ones. A matching item without a view is
    // passed over, as there is nothing to tap.
    for (const auto* items : {&item.rightBarButtonItems(), &item.leftBarButtonItems()})
        for (const auto& b : *items)
            if (b->displayTitle() == title && b->view()) {
                const bool tapped = ui().tapView(*b->view());
                ui().settle();
                return tapped;
            }
    return false;
}

bool PlaylistsFixture::deleteRow(ui::TableView& table, int row)
{
    auto cell = table.cellForRowAtIndexPath({0, row});
    if (!cell) return false;
    // Aims at the middle of the edit control at the cell's left edge, converted to window
    // coordinates. The row is not scrolled into view, so its cell must already exist.
    ui().tap(cell->convertPointToView({ui::TableViewCell::kEditControlWidth / 2, cell->bounds().height() / 2}, nullptr));
    // Without the confirmation showing, a tap on the title "Delete" could land on something else.
    if (!cell->showingDeleteConfirmation()) return false;
    const bool tapped = ui().tapTitle("Delete");
    ui().settle();
    return tapped;
}

bool PlaylistsFixture::dragRow(ui::TableView& table, int from, int to)
{
    // The grip's centre lies half the reorder width in from the row's right edge, at mid-height,
    // in window coordinates.
    auto grip = [&](int row) {
        const gfx::Rect r = table.convertRectToView(table.rectForRowAtIndexPath({0, row}), nullptr);
        return gfx::Point{r.maxX() - ui::TableViewCell::kReorderWidth / 2, r.midY()};
    };
    if (!table.cellForRowAtIndexPath({0, from}) || !table.cellForRowAtIndexPath({0, to})) return false;
    gfx::Point target = grip(to);
    target.y += to == 0 ? -10 : 10;
    ui().drag(grip(from), target);
    ui().settle();
    // True says the drag was carried out, not that the order changed; the test must compare the
    // rows itself.
    return true;
}

OnePlaylistViewController* PlaylistsFixture::openPlaylist(const std::string& text)
{
    if (!tapRowOf(*lists().tableView(), text)) return nullptr;
    ui().settle();
    return open();
}

OnePlaylistViewController* PlaylistsFixture::openSongPicker(const std::string& text)
{
    OnePlaylistViewController* playlist = openPlaylist(text);
    // The steps run left to right and stop at the first failure, so "+" is pressed only once
    // "Edit" has been.
    return playlist && pressItemOf(*playlist, "Edit") && pressItemOf(*playlist, "+") ? playlist : nullptr;
}

std::string PlaylistsFixture::loadedSong() const
{
    if (!engine().isFileLoaded()) return "";
    const std::string path = engine().pathToCurrentFile();
    const std::string documents = docs() + "/";
    // `rfind` from position 0 tests for a prefix. The slash added to it keeps a sibling folder
    // such as "Documents2" from matching; a path outside Documents is returned whole.
    return path.rfind(documents, 0) == 0 ? path.substr(documents.size()) : path;
}

} // namespace playliststest
