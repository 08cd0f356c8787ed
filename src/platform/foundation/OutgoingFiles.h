#pragma once
// Files handed to another program (a song opened in a player, a mail
// attachment its mail program reads when the user sends) must outlive the
// hand-over, and nobody says when the other program is done with them. Each
// such file waits in a folder of its own under the sandbox's tmp/outgoing/,
// and what has waited there longer than a day goes at the next start.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace fnd {

inline constexpr int64_t kOutgoingFilesKeepSeconds = 24 * 60 * 60;

// <tmp>/outgoing, made on first use.
std::string OutgoingFolderPath();

// A new folder there only the user can enter, "<kind>-XXXXXX"; nullopt with
// a sentence for the user in `error`.
std::optional<std::string> MakeOutgoingFolder(const std::string& kind, std::string* error = nullptr);

// The same for a program that can take only some paths: where the real path
// (links resolved, as the other program sees it) of the outgoing folder
// fails `usable`, because the home folder is named so, the folder is made
// instead in the user's private runtime folder (XDG_RUNTIME_DIR, where it is
// the user's alone), else in /tmp, as "orvanta-outgoing-<kind>-XXXXXX". The
// path returned is real, and usable; nullopt when none is.
std::optional<std::string> MakeOutgoingFolder(const std::string& kind,
                                              const std::function<bool(const std::string& realPath)>& usable,
                                              std::string* error);

// Removes every item of the outgoing folder last changed more than
// `maxAgeSeconds` ago (links are removed, never followed), and the user's
// own folders made elsewhere that have waited as long.
void RemoveStaleOutgoingFiles(int64_t maxAgeSeconds = kOutgoingFilesKeepSeconds);

} // namespace fnd
