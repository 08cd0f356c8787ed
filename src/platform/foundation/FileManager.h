#pragma once
// The file operations the program needs, with two promises: nothing follows a
// symbolic link out of where it was pointed, and nothing replaces an existing
// file unless asked to through WriteFileAtomically.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fnd {

struct FileError {
    int code = 0;              // errno, or 0 when there was no error
    std::string message;       // one line for the user: what failed, on which item, why
};

struct FileAttributes {
    bool isDirectory = false;
    bool isSymlink = false;    // the item itself is a link (never followed)
    int64_t size = 0;
    int64_t modificationTimeNs = 0;   // since 1970
};

// One item of a folder as the folder itself describes it (no look at the item).
struct DirectoryEntry {
    // Unknown where the file system does not say: ask attributesOfItem.
    enum class Kind : uint8_t { Unknown, File, Folder, Link, Other };
    std::string name;
    Kind kind = Kind::Unknown;
};

class FileManager {
public:
    // The names in a folder (dot files too, "." and ".." not), in the order the
    // file system gives them. Lists only this folder, so a link to another folder is just a name.
    static std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path, FileError* error = nullptr);
    // The same with each item's kind, where the folder tells it: a folder of
    // thousands of files is sorted out without a look at each.
    static std::optional<std::vector<DirectoryEntry>> contentsOfDirectoryWithKinds(const std::string& path,
                                                                                   FileError* error = nullptr);

    // These look at the item itself (lstat): a link to a folder is not a folder.
    static bool fileExists(const std::string& path);
    static bool isDirectory(const std::string& path);
    static std::optional<FileAttributes> attributesOfItem(const std::string& path, FileError* error = nullptr);

    // With `intermediates`, missing parents are made too and an existing folder is success.
    static bool createDirectory(const std::string& path, bool intermediates, FileError* error = nullptr);

    // Removes a file, a link (not what it points to) or a folder with everything in it.
    static bool removeItem(const std::string& path, FileError* error = nullptr);

    // Neither ever replaces an existing item at `to`, and a folder is never put inside itself.
    // A move across file systems copies, then removes the original.
    static bool moveItem(const std::string& from, const std::string& to, FileError* error = nullptr);
    static bool copyItem(const std::string& from, const std::string& to, FileError* error = nullptr);
    // A regular file's content in a new file at `to` (never over an item there) with the
    // mode any new file of the user gets (0666 less the umask), not the original's: the
    // copy a user saves somewhere is a file of their own.
    static bool copyFileAsNewFile(const std::string& from, const std::string& to, FileError* error = nullptr);
};

// The permissions a new file of the user gets: 0666 less the process's umask
// (read without changing it, so other threads creating files meanwhile are
// not affected).
unsigned NewFileMode();

// Path helpers on '/'-separated UTF-8 paths.
std::string LastPathComponent(const std::string& path);
std::string DeletingLastPathComponent(const std::string& path);
std::string AppendingPathComponent(const std::string& path, const std::string& component);
std::string PathExtension(const std::string& path);
std::string DeletingPathExtension(const std::string& path);
// Whether `path` is `item` itself or lies inside it, when `item` is a
// folder ("/a/Pop" holds "/a/Pop/b.mid", not "/a/Pop Songs/b.mid").
bool IsItemOrInside(const std::string& path, const std::string& item);
// Where `path` is once the item at `from` has moved to `to`: `to` itself, or
// the same place below `to` when `from` is a folder that holds `path`;
// nothing when the move leaves `path` where it is ("/a/Pop" holds
// "/a/Pop/b.mid", not "/a/Pop Songs/b.mid").
std::optional<std::string> PathAfterMove(const std::string& path, const std::string& from, const std::string& to);

} // namespace fnd
