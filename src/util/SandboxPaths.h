#pragma once
// Paths in the application's sandbox, and file names that never clash or
// leave their folder. Safe to call from any thread.

#include <functional>
#include <optional>
#include <string>

// Every MIDI file, folder and sound bank of the user lives below it.
std::string DocumentsDirectoryPath();
// Playlist files and the playlist list file live here.
std::string PreferencesDirectoryPath();

// The first path no file occupies among "<path without extension>.<ext>",
// then "<path without extension><separator><n>.<ext>" for n = 1, 2, 3 ...
// A path without an extension gives candidates that end in a dot. Only the
// last component changes, so the result stays in the path's folder. `taken`
// says whether a candidate is occupied (by default: a file is there).
std::string MakeUniqueFilePath(const std::string& path, const std::string& separator,
                               const std::function<bool(const std::string&)>& taken = {});

// The path as the file system spells it.
std::string FileSystemPathString(const std::string& path);

// `folder`/`name` for a name the user typed, or nothing when the name would
// not name an item inside the folder: empty, ".", "..", or holding "/" or NUL.
std::optional<std::string> PathInFolder(const std::string& folder, const std::string& name);
