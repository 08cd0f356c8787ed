/*
 * Puts the background writer and the disk behind one view of the playlist files. Reads and
 * existence checks ask the writer for pending bytes first and then the disk, while saves and
 * copies hand bytes to the writer. Moves and removals take pending bytes off the writer before
 * they touch the disk, so that an old save cannot bring the old path back. SaveOutcome receives
 * the result of each write and uses one flag, shared by all paths, to limit the alerts.
 */
#include "library/PlaylistStore.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/ErrnoMessage.h"
#include "platform/foundation/Localized.h"
#include "util/SimpleAlerts.h"

#include <cerrno>
#include <cstdio>

namespace {

fnd::BackgroundFileWriter& Writer() { return fnd::BackgroundFileWriter::shared(); }

// Once until a save works again: a full disk refuses every save after the first.
bool gFailureTold = false;

void SaveOutcome(const std::string& path, const std::string& error)
{
    // An empty error means the write worked, which arms the alert again. A failure while the flag
    // is set still goes to stderr.
    if (error.empty()) {
        gFailureTold = false;
        return;
    }
    std::fprintf(stderr, "Could not save %s: %s\n", path.c_str(), error.c_str());
    if (gFailureTold) return;
    gFailureTold = true;
    ShowOKAlert(fnd::Localized("The playlists could not be saved."),
                error + "\n\n" + fnd::Localized("What was changed stays as shown and is saved with the next change."));
}

void SaveBytes(const std::string& path, std::string bytes)
{
    Writer().write(path, std::move(bytes), [path](const std::string& error) { SaveOutcome(path, error); });
}

std::optional<std::string> Bytes(const std::string& path, std::string* error)
{
    // Pending bytes are newer than the file, so reading the disk first would show a state from
    // before the last save.
    if (auto waiting = Writer().pending(path)) return waiting;
    std::string bytes;
    if (!fnd::ReadWholeFile(path, bytes, error)) return std::nullopt;
    return bytes;
}

} // namespace

std::optional<fnd::Value> ReadPlaylistFile(const std::string& path, fnd::PropertyListError* error)
{
    std::string reason;
    const auto bytes = Bytes(path, &reason);
    if (!bytes) {
        if (error) *error = fnd::PropertyListError{reason, 0};
        return std::nullopt;
    }
    return fnd::ReadPropertyList(*bytes, error);
}

void SavePlaylistFile(const std::string& path, const fnd::Value& value) { SaveBytes(path, fnd::WritePropertyList(value)); }

bool PlaylistFileExistsAt(const std::string& path) { return Writer().pending(path) || fnd::FileManager::fileExists(path); }

bool CopyPlaylistFile(const std::string& from, const std::string& to, std::string* error)
{
    if (PlaylistFileExistsAt(to)) {
        if (error) *error = fnd::ErrnoMessage("cannot copy to \"" + to + "\"", EEXIST);
        return false;
    }
    // Copies what was last saved, even if the disk does not have it yet. The copy is itself only
    // handed to the writer, so true does not mean it has been written.
    auto bytes = Bytes(from, error);
    if (!bytes) return false;
    SaveBytes(to, std::move(*bytes));
    return true;
}

bool MovePlaylistFile(const std::string& from, const std::string& to, fnd::FileError* error)
{
    auto fail = [&](const std::string& what, int code) {
        if (error) *error = fnd::FileError{code, fnd::ErrnoMessage(what, code)};
        return false;
    };
    if (PlaylistFileExistsAt(to)) return fail("cannot move to \"" + to + "\"", EEXIST);
    // Taken before the move, since a save left waiting under the old name would create that file
    // again afterwards.
    std::optional<std::string> waiting = Writer().take(from);
    const bool onDisk = fnd::FileManager::fileExists(from);
    // A file that was saved but never reached the disk can still be moved: its waiting bytes are
    // then all there is to carry over.
    if (!onDisk && !waiting) return fail("cannot move \"" + from + "\"", ENOENT);
    if (onDisk && !fnd::FileManager::moveItem(from, to, error)) {
        // The move failed, so the save taken above goes back under the old name; otherwise the
        // user's last change would be lost.
        if (waiting) SaveBytes(from, std::move(*waiting));
        return false;
    }
    // What the disk had not taken yet goes to the new name.
    if (waiting) SaveBytes(to, std::move(*waiting));
    return true;
}

bool RemovePlaylistFile(const std::string& path, fnd::FileError* error)
{
    const bool waiting = Writer().take(path).has_value();
    // Dropping a save that never reached the disk counts as a removal; with neither a save nor a
    // file the result is false.
    if (!fnd::FileManager::fileExists(path)) return waiting;
    return fnd::FileManager::removeItem(path, error);
}

void WaitForPlaylistSaves() { Writer().drain(); }
