#pragma once
// The order "PlayListSortType" gives an open playlist's songs: none (0), by
// name (1, what "FileDisplayType" shows), by tempo (2, the faster first), by
// key signature (3: majors before minors, each C, G, D, ... C#, F, Bb, ...
// Cb) or shuffled (4). Each song file is read once, before sorting; the sort
// is stable, and songs whose file gives no tempo or key keep their order
// after those that do.

#include "library/SequenceNameText.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int32_t kPlaylistSortNone = 0;
inline constexpr int32_t kPlaylistSortName = 1;
inline constexpr int32_t kPlaylistSortTempo = 2;
inline constexpr int32_t kPlaylistSortKey = 3;
inline constexpr int32_t kPlaylistSortRandom = 4;

// What the sort reads of an entry (a Documents-relative path): the kMidiInfo
// bits asked for.
using PlaylistSongReader = std::function<PlaylistSongInfo(const std::string& entry, int32_t requested)>;

void SortPlaylistEntries(std::vector<std::string>& entries, int32_t sortType, int32_t fileDisplayType,
                         const PlaylistSongReader& read);

// The reader of the program: the files in Documents, names in the character set of "CharacterEncoding".
PlaylistSongReader DocumentsSongReader();
