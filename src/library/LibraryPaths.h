#pragma once
// Names that come from files and from other devices (playlist entries, list
// entries, cloud records) are checked here before any path is built from them,
// so that nothing they say can reach outside Documents or Library/Preferences.

#include <optional>
#include <string>
#include <string_view>

// A path inside Documents as playlists store it: "Pop/song.kar". No leading
// "/", no empty, "." or ".." component, no NUL.
bool IsSafeDocumentsRelativePath(std::string_view relative);

// The full path of a Documents-relative entry, or nothing when it is unsafe.
std::optional<std::string> DocumentsFullPath(std::string_view relative);
// And back: the entry for a full path below Documents, or nothing for a path
// elsewhere (Documents itself included).
std::optional<std::string> DocumentsRelativePath(std::string_view fullPath);

// A playlist's file name in Library/Preferences: one component with the extension "playlist" in any case ("Gig.playlist").
bool IsValidPlaylistFileName(std::string_view fileName);

// Case-insensitive comparison of names as the lists sort them, the same on
// every machine whatever its locale: letters compared by their full Unicode
// case folding and decomposed, so that base letters decide first ("Cafe",
// "Cafz" and "Café" sort as "cafe", "cafz", "cafe"), then the accents
// ("Cafe" before "Café"), then the bytes themselves ("Élan" before "élan").
// A name that is no UTF-8 compares by its bytes with ASCII letters folded.
int CompareNamesCaseInsensitive(std::string_view a, std::string_view b);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// A name as the searches compare it: `fnd::CaseFolded`.
std::string CaseFoldedName(std::string_view name);
