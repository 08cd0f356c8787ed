#include "library/RecentlyPlayed.h"

#include "library/CloudPlaylistMirror.h"
#include "library/LibraryPaths.h"
#include "library/PlaylistFile.h"
#include "platform/foundation/Sandbox.h"

#include <algorithm>

std::string RecentlyPlayed::fileName()
{
    return std::string(kName) + "." + ORVPlaylist::getPathExtension();
}

namespace {

// A list whose file was deleted or lost would never record a song again: it
// starts again, empty. A file that is there, even one that cannot be read, is
// left as it is.
void MakePlaylistFileWhenMissing()
{
    ORVPlaylist::createNewFileNoExt(fnd::Sandbox::preferencesPath() + "/" + RecentlyPlayed::kName);
}

} // namespace

void RecentlyPlayed::createPlaylistIfNotExisting()
{
    ORVAllPlaylists list = ORVAllPlaylists::openStandard();
    auto& names = *list.fileArray();
    const std::string name = fileName();
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.insert(names.begin(), name);
        list.save();
    }
    MakePlaylistFileWhenMissing();
}

void RecentlyPlayed::addFile(const std::string& relativePath, bool first)
{
    if (!IsSafeDocumentsRelativePath(relativePath)) return;
    MakePlaylistFileWhenMissing();
    ORVPlaylist playlist(ORVPlaylist::pathForName(kName));
    auto* files = playlist.fileArray();
    if (!files) return;
    // One place stays free for the new entry in both modes.
    while (files->size() > kMaxEntries - 1) files->pop_back();
    auto found = std::find(files->begin(), files->end(), relativePath);
    if (found == files->end()) {
        if (first)
            files->insert(files->begin(), relativePath);
        else
            files->push_back(relativePath);
    } else {
        // A swap, not a move: the entry that stood at the end it goes to takes its old place.
        std::iter_swap(found, first ? files->begin() : files->end() - 1);
    }
    playlist.save();
    StorePlaylistInCloud(fileName(), playlist);
}
