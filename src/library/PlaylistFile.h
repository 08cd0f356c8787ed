#pragma once
// The two playlist file formats of Library/Preferences, both XML property
// lists {"Magic": number, "Files": array of strings} written atomically:
// one playlist ("Gig.playlist": Documents-relative song paths in playing
// order) and the playlist list ("AllPlayLists.plist": playlist file names in
// display order, "Recently Played.playlist" first). Nothing else reads or
// writes these files; they reach the disk through PlaylistStore. A name that
// is no text XML can hold stands as <data> of its bytes.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline constexpr int64_t kPlaylistMagic = 97532468;
inline constexpr int64_t kPlaylistListMagic = 12783812;
inline constexpr const char* kPlaylistListName = "AllPlayLists";

// What both formats share: the path, the dictionary as read (nil when the file
// could not be read) and its "Files" entries, which callers change in place
// and then save. Entries that cannot be used are kept out of sight and written
// back where they stood, so a save changes only what was edited.
class PlaylistPropertyListFile {
public:
    const std::string& filePath() const { return m_filePath; }
    bool hasDictionary() const { return mPlaylistDict.has_value(); }
    // The whole dictionary with the current entries; null when nil.
    fnd::Value playlistDict() const;
    // Null when the dictionary is nil or holds no "Files" array.
    std::vector<std::string>* fileArray() { return mFiles ? &*mFiles : nullptr; }
    const std::vector<std::string>* fileArray() const { return mFiles ? &*mFiles : nullptr; }
    // Writes the dictionary back atomically (PlaylistStore: off the main
    // thread, a refusal told); false (nothing saved) when it is nil.
    bool save() const;

protected:
    explicit PlaylistPropertyListFile(std::string path) : m_filePath(std::move(path)) {}
    // Reads the file; entries the predicate refuses are set aside with one line on stderr.
    void read(bool (*acceptEntry)(std::string_view));

    std::string m_filePath;
    std::optional<fnd::Value::Dictionary> mPlaylistDict;
    std::optional<std::vector<std::string>> mFiles;

private:
    // Each refused entry with the number of usable entries before it.
    std::vector<std::pair<size_t, fnd::Value>> mRefused;
};

// A dictionary {"Magic": magic, "Files": []} written atomically at `path`.
void WriteEmptyPlaylistFile(const std::string& path, int64_t magic);
// Reads as a dictionary whose "Magic" is `magic` and which holds "Files".
bool IsValidPlaylistPropertyList(const std::string& path, int64_t magic);

class ORVPlaylist : public PlaylistPropertyListFile {
public:
    // Reads the file at `path` (with its extension); no validity test is made.
    explicit ORVPlaylist(std::string path);
    ORVPlaylist() : ORVPlaylist("No file name.") {}

    // Appends ".playlist"; false and the file untouched when one exists already.
    static bool createNewFileNoExt(const std::string& pathWithoutExtension);
    static bool isValidPlaylist(const std::string& path);
    static bool hasValidPathExtension(const std::string& path);
    static const char* getPathExtension() { return "playlist"; }
    // Library/Preferences/<name>.playlist
    static std::string pathForName(const std::string& playlistName);
};

class ORVAllPlaylists : public PlaylistPropertyListFile {
public:
    // Opens `<pathWithoutExtension>.plist`. A missing or damaged list is
    // replaced by one that names the playlist files found beside it (a damaged
    // one is first kept aside as "<file>.corrupt"), so the object always holds
    // a valid dictionary.
    // (There is no default list: one without a path would write into the working folder.)
    explicit ORVAllPlaylists(const std::string& pathWithoutExtension);
    // The list every caller opens: Library/Preferences/AllPlayLists.
    static ORVAllPlaylists openStandard();

    static void createNewFile(const std::string& path);
    static bool isValidList(const std::string& path);
    // Appends the playlist file name (no save).
    void addNewPlaylist(const std::string& fileName);
};
