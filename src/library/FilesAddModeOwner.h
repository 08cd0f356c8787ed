#pragma once
// The open playlist that a file browser in add mode serves: the browser hands
// it each song the user adds, each folder the user opens, and the Done of the
// picker. The playlist sorts, saves and mirrors itself.

#include <string>

class FilesAddModeOwner {
public:
    virtual ~FilesAddModeOwner() = default;
    // A song's path relative to Documents ("Pop/song.kar"), as playlists store it.
    virtual void addCollectedFile(const std::string& relativePath) = 0;
    // The user opened a folder (full path): the playlist pushes a picker for it.
    virtual void pushNewVCInAddMode(const std::string& folderPath) = 0;
    // The picker's Done.
    virtual void handleDismissedModalViewController() = 0;
};
