#pragma once
// Playlists name their songs by the path below Documents. When the program
// itself moves or renames a song or a folder, the entries that named it (or
// anything inside the folder) follow it, in every listed playlist and
// "Recently Played"; a change made by another program cannot be told from a
// deletion and is not followed.

#include "platform/foundation/Value.h"

#include <string>
#include <utility>
#include <vector>

// Told once the playlist files have followed moves (the moves in the
// payload, `MovesOfNotification`): an open playlist applies them to the
// entries it holds.
inline constexpr const char* kPlaylistEntriesMovedNotification = "PlaylistEntriesMoved";

// One item moved below Documents, as Documents-relative paths.
struct DocumentsMove {
    std::string from;
    std::string to;
};

std::vector<DocumentsMove> MovesOfNotification(const fnd::Value& userInfo);

// Rewrites the entries that name `move.from` or an item below it to the same
// place below `move.to`; true when any changed.
bool FollowMove(std::vector<std::string>& entries, const DocumentsMove& move);

// After the program moved items (full paths below Documents; others are
// ignored): every listed playlist that names one of them is saved with its
// entries following and mirrored as any playlist edit, then the open
// playlists are told.
void PlaylistsFollowMoves(const std::vector<std::pair<std::string, std::string>>& movedPaths);
