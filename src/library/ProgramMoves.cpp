/*
 * Carries the program's own moves over to whatever refers to the moved items. FollowProgramMoves
 * tells the engine and the queue first, using full paths, then rewrites the listed playlist files
 * by Documents-relative paths and posts the moves. MovesAsValue packs them for the notification
 * and MovesOfNotification unpacks them, so the two must agree on the layout.
 */
#include "library/ProgramMoves.h"

#include "engine/MySynthEngine.h"
#include "library/CloudPlaylistMirror.h"
#include "library/FileInQueue.h"
#include "library/LibraryPaths.h"
#include "library/PlaylistFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "shell/OrvantaAppDelegate.h"

namespace {

fnd::Value MovesAsValue(const std::vector<DocumentsMove>& moves)
{
    fnd::Value::Array array;
    // Each move becomes a two-element array, from and then to, the shape MovesOfNotification
    // checks for.
    for (const DocumentsMove& move : moves) array.emplace_back(fnd::Value::Array{fnd::Value(move.from), fnd::Value(move.to)});
    return array;
}

} // namespace

bool FollowMove(std::vector<std::string>& entries, const DocumentsMove& move)
{
    bool changed = false;
    for (std::string& entry : entries) {
        auto moved = fnd::PathAfterMove(entry, move.from, move.to);
        if (!moved) continue;
        entry = std::move(*moved);
        changed = true;
    }
    return changed;
}

std::vector<DocumentsMove> MovesOfNotification(const fnd::Value& userInfo)
{
    std::vector<DocumentsMove> moves;
    const fnd::Value::Array* array = userInfo.asArray();
    if (!array) return moves;
    for (const fnd::Value& pair : *array) {
        const fnd::Value::Array* ends = pair.asArray();
        // A malformed pair is skipped and the remaining ones are still used.
        if (!ends || ends->size() != 2 || !(*ends)[0].asString() || !(*ends)[1].asString()) continue;
        moves.push_back({*(*ends)[0].asString(), *(*ends)[1].asString()});
    }
    return moves;
}

void FollowProgramMoves(const std::vector<std::pair<std::string, std::string>>& movedPaths)
{
    OrvantaAppDelegate* app = OrvantaAppDelegate::shared();
    MySynthEngine* engine = app ? app->mySynthEngine() : nullptr;
    std::vector<DocumentsMove> moves;
    for (const auto& [from, to] : movedPaths) {
        if (engine) engine->loadedFileMoved(from, to);
        if (gFileInQueue) gFileInQueue->followMove(from, to);
        auto relativeFrom = DocumentsRelativePath(from);
        auto relativeTo = DocumentsRelativePath(to);
        // Moves with an end outside Documents, or with equal ends, cannot change a playlist entry.
        // The engine and the queue have been told of them by now.
        if (relativeFrom && relativeTo && *relativeFrom != *relativeTo) moves.push_back({*relativeFrom, *relativeTo});
    }
    if (moves.empty()) return;
    const ORVAllPlaylists list = ORVAllPlaylists::openStandard();
    // The array is there without a test because opening the list replaces one that has no valid
    // "Files".
    for (const std::string& fileName : *list.fileArray()) {
        ORVPlaylist playlist(fnd::Sandbox::preferencesPath() + "/" + fileName);
        std::vector<std::string>* entries = playlist.fileArray();
        if (!entries) continue;
        bool changed = false;
        // FollowMove stands left of || so that it runs for every move, even once changed is true.
        // The moves apply in order: with a to b and then b to c, an entry naming a ends as c.
        for (const DocumentsMove& move : moves) changed = FollowMove(*entries, move) || changed;
        // Playlists that named none of the moved items are neither saved nor mirrored.
        if (!changed || !playlist.save()) continue;
        StorePlaylistInCloud(fileName, playlist);
    }
    // Posted even when no file changed, since an open playlist follows the moves in the entries it
    // holds itself.
    fnd::NotificationCenter::defaultCenter().post(kPlaylistEntriesMovedNotification, nullptr, MovesAsValue(moves));
}
