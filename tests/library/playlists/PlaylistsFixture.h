#pragma once
// The real program with songs in Documents and playlists in
// Library/Preferences, and the Playlists tab as a person uses it: rows found
// by the text they show and tapped, bar buttons pressed, alerts answered.

#include "../browser/BrowserFixture.h"

#include <string>
#include <vector>

class AllPlaylistsViewController;
class OnePlaylistViewController;
namespace ui {
class TableView;
class ViewController;
}

namespace playliststest {

class PlaylistsFixture : public browsertest::BrowserFixture {
protected:
    // Launches and shows the Playlists tab.
    void launchOnPlaylists(const std::string& device = "ipad", bool portrait = false);

    AllPlaylistsViewController& lists() const;
    // The open playlist on top of the Playlists tab; null when the list shows.
    OnePlaylistViewController* open() const;
    // The list file's entries as stored.
    std::vector<std::string> listFile() const;
    // A playlist's songs as the program holds them (saves not on the disk yet
    // included); "<missing>" when it cannot be read.
    std::vector<std::string> playlistFile(const std::string& name) const;
    // The same, as the disk holds them once the program's saves have been tried.
    std::vector<std::string> playlistOnDisk(const std::string& name) const;
    // Writes a playlist file with these songs and appends it to the list file.
    void writePlaylist(const std::string& name, const std::vector<std::string>& songs) const;

    // A song of tempo `bpm` and key `sharps`/`minor`; its Documents-relative path.
    std::string songWith(const std::string& relative, int bpm, int sharps, bool minor, const std::string& name = "") const;

    // The text shown in each row of a table, in order (rows scrolled into view as needed).
    std::vector<std::string> rowTexts(ui::TableView& table) const;
    bool tapRowOf(ui::TableView& table, const std::string& text);
    bool pressItemOf(ui::ViewController& screen, const std::string& title);
    // In editing mode: the row's minus, then its Delete button.
    bool deleteRow(ui::TableView& table, int row);
    // In editing mode: the row's grip dragged to just below the middle of row `to`
    // (just above it for row 0), as a finger would.
    bool dragRow(ui::TableView& table, int from, int to);
    // Opens the playlist of that row.
    OnePlaylistViewController* openPlaylist(const std::string& text);
    // Opens the playlist, goes into editing and opens its song picker; null when one step fails.
    OnePlaylistViewController* openSongPicker(const std::string& text);
    // The song loaded now, as a Documents-relative path; empty when none.
    std::string loadedSong() const;
};

} // namespace playliststest
