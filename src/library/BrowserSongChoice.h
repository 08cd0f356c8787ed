#pragma once
// The song the file browser's add-to-playlist and export buttons act on: the
// queued row when the queue belongs to this browser and to the table it
// shows, else the current row, each looked up in the model of the table it
// was chosen in (the search results or the folder's own list).

#include "library/FileListEntry.h"

#include <memory>
#include <string>

class FilesViewController;

struct BrowserSongChoice {
    enum class Outcome {
        Song,           // `entry` is the song
        EmptySection,   // nothing to say
        NoRow,          // "no song chosen": the caller's alert
        Folder,         // nothing to say
    };
    Outcome outcome = Outcome::NoRow;
    std::shared_ptr<NamePlusAdd> entry;
    bool fromSearchResults = false;
    std::string relativePath;   // in Documents, as playlists store it
    std::string fullPath;
};

BrowserSongChoice ChooseBrowserSong(const FilesViewController& browser);
