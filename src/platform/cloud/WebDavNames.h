#pragma once
// Names and paths that come from a file server are outside input: a name
// must be one item in one local folder, and a path is only ever built from
// such names. A cloud path is "/" for the top folder, else "/" followed by
// names joined with "/", relative to the server address the user gave.

#include <optional>
#include <string>
#include <string_view>

namespace cloud {

// The longest name a Linux file system takes (NAME_MAX bytes).
inline constexpr size_t kMaxNameBytes = 255;

// Whether `name` can stand as one file or folder name in a local folder and
// on screen: 1 to kMaxNameBytes bytes of valid UTF-8, not "." or "..", and
// none of "/", "\\", control characters (C0, DEL, C1) or the bidirectional
// overrides that would show a name as something it is not.
bool IsSafeNameComponent(std::string_view name);

// "/" and "/a/b" stand; "", "a", "/a/", "//a" and any path with an unsafe
// component do not.
bool IsValidCloudPath(std::string_view path);

// The folder's path with one more name ("/" + "a" is "/a").
std::string AppendCloudPath(std::string_view folder, std::string_view name);

// The path as it goes into a request URL: each name percent-encoded, "/"
// between them; a folder's path ends in "/".
std::string EncodeCloudPath(std::string_view path, bool isFolder);

// The decoded server path that an href names: an absolute path as it
// stands, or the path of a whole http(s) URL (whose host is not used).
// nullopt for anything else.
std::optional<std::string> HrefServerPath(std::string_view href);

} // namespace cloud
