#pragma once
// The fixed first playlist "Recently Played": the songs loaded last, at most 100.

#include <string>

class RecentlyPlayed {
public:
    static constexpr const char* kName = "Recently Played";
    static constexpr size_t kMaxEntries = 100;

    // "Recently Played.playlist"
    static std::string fileName();
    // At launch: the list file exists and names Recently Played first, and its playlist file exists.
    static void createPlaylistIfNotExisting();
    // After a song (Documents-relative path) loaded: put it first (or last) and
    // save; a playlist file that has gone missing is made again first.
    static void addFile(const std::string& relativePath, bool first);
};
