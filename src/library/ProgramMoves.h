#pragma once
// When the program itself moves or renames a song or a folder, whatever names
// it (or anything inside the folder) follows it: the engine's loaded song and
// the queued one, which stay the same files under their new paths, and the
// entries of every listed playlist and "Recently Played", which name their
// songs by the path below Documents. A change made by another program cannot
// be told from a deletion and is not followed.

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

// After the program moved items (full paths, from and to): the loaded song
// and the queued one take their new paths, without a reload; every listed
// playlist that names one of them (items below Documents only) is saved with
// its entries following and mirrored as any playlist edit, then the open
// playlists are told. Every move and rename the program makes calls it.
void FollowProgramMoves(const std::vector<std::pair<std::string, std::string>>& movedPaths);
