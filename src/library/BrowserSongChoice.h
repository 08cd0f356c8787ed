#pragma once
// The song the file browser's add-to-playlist and export buttons act on: the
// queued song when the queue belongs to this browser and to the table it
// shows, else the song loaded now, whichever list loaded it (the one the
// browser highlights when its folder holds it).

#include <string>

class FilesViewController;

struct BrowserSongChoice {
    enum class Outcome {
        Song,   // `relativePath` and `fullPath` name it
        NoRow,  // "no song chosen": the caller's alert
    };
    Outcome outcome = Outcome::NoRow;
    std::string relativePath;   // in Documents, as playlists store it
    std::string fullPath;
};

BrowserSongChoice ChooseBrowserSong(const FilesViewController& browser);
