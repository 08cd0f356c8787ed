#pragma once
// The playlist files of Library/Preferences (each playlist, and the playlist
// list) as every screen sees them. A save goes to the disk at once on the
// background writer, never on the thread that draws; until it is there (or
// while the disk refuses it) every read, check, copy and move here sees what
// was saved, so the screens show each change and the next save that works
// writes it. A save the disk refuses is told once, with the reason, and again
// only after one has worked since.

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

#include <optional>
#include <string>

// The property list the file holds (what waits to be written, else the disk's); nullopt when it cannot be read.
std::optional<fnd::Value> ReadPlaylistFile(const std::string& path, fnd::PropertyListError* error = nullptr);
// Replaces the file atomically, off the main thread.
void SavePlaylistFile(const std::string& path, const fnd::Value& value);
bool PlaylistFileExistsAt(const std::string& path);
// Never over an existing item; false with the reason.
bool CopyPlaylistFile(const std::string& from, const std::string& to, std::string* error = nullptr);
bool MovePlaylistFile(const std::string& from, const std::string& to, fnd::FileError* error = nullptr);
bool RemovePlaylistFile(const std::string& path, fnd::FileError* error = nullptr);
// Returns once every save made so far has been tried (at the program's end, or before a test reads the disk).
void WaitForPlaylistSaves();
