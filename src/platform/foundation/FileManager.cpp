/*
 * Lists, creates, removes, moves and copies file system items, and takes paths apart as plain
 * text. Failing operations fill the caller's optional FileError through Fail or FailErrno and
 * return false or nullopt. A move tries a rename first and falls back to CopyOrUndo followed by
 * removeItem when the two paths are on different file systems. A copy runs through CopyTree, which
 * recurses over folders and leaves regular files to CopyFileContents. Removal goes through
 * RemoveAt, which works from open folder descriptors instead of full paths. Nothing is shared
 * between calls except the file system itself, so results of earlier checks can be outdated by
 * other processes.
 */
#include "platform/foundation/FileManager.h"

#include "platform/foundation/ErrnoMessage.h"
#include "platform/foundation/FileDescriptorIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace fnd {
namespace {

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// Returns false in every case, so a caller can report and leave in one statement; a null `error`
// just drops the details.
bool Fail(FileError* error, int code, std::string message)
{
    if (error) *error = FileError{code, std::move(message)};
    return false;
}

// `code` is passed by value, so the errno the caller read survives whatever the message building
// does to errno.
bool FailErrno(FileError* error, const std::string& what, int code)
{
    return Fail(error, code, ErrnoMessage(what, code));
}

// The folder's real path, or the path of its parent plus the name when the
// item does not exist yet; used to tell whether one path lies inside another.
std::string Canonical(const std::string& path)
{
    // For a new "/a/Pop/copy" the first realpath fails, "/a/Pop" is resolved instead and "copy" is
    // put back on. If the parent cannot be resolved either, the path comes back as given.
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer)) return buffer;
    std::string parent = DeletingLastPathComponent(path);
    if (parent.empty()) parent = ".";
    if (!realpath(parent.c_str(), buffer)) return path;
    return AppendingPathComponent(buffer, LastPathComponent(path));
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Removes the entry `name` of the open folder `dirFd`, descending into folders
// through descriptors opened with O_NOFOLLOW so that a link is only ever unlinked.
bool RemoveAt(int dirFd, const std::string& name, const std::string& shownPath, FileError* error)
{
    // AT_SYMLINK_NOFOLLOW makes a link to a folder look like a link, so it takes the plain unlink
    // at the end and its target is not entered.
    struct stat st{};
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return FailErrno(error, "cannot remove " + Quoted(shownPath), errno);
    if (S_ISDIR(st.st_mode)) {
        int fd = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return FailErrno(error, "cannot open folder " + Quoted(shownPath), errno);
        // From here the DIR owns `fd` and closes it when `dir` goes out of scope. Only when
        // fdopendir fails is `fd` still ours to close, with errno saved first because close may
        // change it.
        std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
        if (!dir) {
            int err = errno;
            close(fd);
            return FailErrno(error, "cannot open folder " + Quoted(shownPath), err);
        }
        // All names are collected before anything is removed, because deleting entries while
        // readdir walks the same folder can make the walk unreliable.
        std::vector<std::string> names;
        while (dirent* entry = readdir(dir.get())) {
            std::string child = entry->d_name;
            if (child != "." && child != "..") names.push_back(child);
        }
        // `fd` stays valid here because `dir` is still alive. The first child that fails ends the
        // removal, and what was removed before it stays removed.
        for (const auto& child : names)
            if (!RemoveAt(fd, child, shownPath + "/" + child, error)) return false;
        // The folder must be empty by now, so this comes after the children; it is removed by name
        // through its parent's descriptor.
        if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0)
            return FailErrno(error, "cannot remove folder " + Quoted(shownPath), errno);
        return true;
    }
    if (unlinkat(dirFd, name.c_str(), 0) != 0) return FailErrno(error, "cannot remove " + Quoted(shownPath), errno);
    return true;
}

bool CopyFileContents(const std::string& from, const std::string& to, mode_t mode, FileError* error)
{
    // O_NOFOLLOW makes the open fail if the source has been swapped for a link since the caller's
    // lstat.
    int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return FailErrno(error, "cannot open " + Quoted(from), errno);
    // O_EXCL: an item that appeared at the destination meanwhile is still never replaced.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
    if (out < 0) {
        int err = errno;
        close(in);
        if (err == EEXIST) return Fail(error, err, "cannot copy to " + Quoted(to) + ": an item with that name already exists");
        return FailErrno(error, "cannot create " + Quoted(to), err);
    }
    // A failed write also stops ReadChunks and comes back as its result, so `writeError` is kept
    // separately to tell which side failed and which path the message should name.
    int writeError = 0;
    int readError = ReadChunks(in, [&](std::string_view chunk) { return writeError = WriteAll(out, chunk); });
    if (readError) {
        close(in);
        close(out);
        // O_EXCL proved that this call created the file, so unlinking the partial copy takes away
        // nothing that was there before.
        unlink(to.c_str());
        return writeError ? FailErrno(error, "cannot write " + Quoted(to), writeError)
                          : FailErrno(error, "cannot read " + Quoted(from), readError);
    }
    close(in);
    // Some file systems report a failed write only at close, so the copy counts as complete only
    // once this succeeds.
    if (close(out) != 0) {
        int err = errno;
        unlink(to.c_str());
        return FailErrno(error, "cannot write " + Quoted(to), err);
    }
    return true;
}

// Handles one item by its kind and recurses for folders. It stops at the first failure and leaves
// the partial result for CopyOrUndo to clear.
bool CopyTree(const std::string& from, const std::string& to, FileError* error)
{
    struct stat st{};
    if (lstat(from.c_str(), &st) != 0) return FailErrno(error, "cannot copy " + Quoted(from), errno);
    if (S_ISLNK(st.st_mode)) {
        // A link is copied as a link, never as what it points to.
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        // readlink neither terminates the text nor reports that it was cut, so the buffer has one
        // byte more than the size lstat gave, or than PATH_MAX where that size is 0.
        ssize_t n = readlink(from.c_str(), target.data(), target.size() - 1);
        if (n < 0) return FailErrno(error, "cannot read link " + Quoted(from), errno);
        target[static_cast<size_t>(n)] = 0;
        if (symlink(target.data(), to.c_str()) != 0) {
            if (errno == EEXIST) return Fail(error, EEXIST, "cannot copy to " + Quoted(to) + ": an item with that name already exists");
            return FailErrno(error, "cannot create link " + Quoted(to), errno);
        }
        return true;
    }
    if (S_ISREG(st.st_mode)) return CopyFileContents(from, to, st.st_mode, error);
    if (!S_ISDIR(st.st_mode)) return Fail(error, ENOTSUP, "cannot copy " + Quoted(from) + ": not a file, folder or link");
    // The owner's full access is added so that the copy can be filled: a folder with mode 0555 is
    // made with 0755, less the umask.
    if (mkdir(to.c_str(), (st.st_mode & 07777) | S_IRWXU) != 0) {
        if (errno == EEXIST) return Fail(error, EEXIST, "cannot copy to " + Quoted(to) + ": an item with that name already exists");
        return FailErrno(error, "cannot create folder " + Quoted(to), errno);
    }
    auto names = FileManager::contentsOfDirectory(from, error);
    if (!names) return false;
    for (const auto& name : *names)
        if (!CopyTree(from + "/" + name, to + "/" + name, error)) return false;
    return true;
}

// Copies to a destination that did not exist; a failed copy leaves nothing behind,
// unless the failure was that something else appeared there meanwhile.
bool CopyOrUndo(const std::string& from, const std::string& to, FileError* error)
{
    // The copy's error is held here so that clearing up, which reports into `ignored`, cannot
    // overwrite the reason the user is told.
    FileError failure;
    if (CopyTree(from, to, &failure)) return true;
    if (failure.code != EEXIST) {
        FileError ignored;
        FileManager::removeItem(to, &ignored);
    }
    if (error) *error = failure;
    return false;
}

// Checked before any copy or move of a folder: the kernel refuses a rename
// into itself, but the copy fallback would recurse without end.
bool RefuseIntoItself(const std::string& from, const std::string& to, const char* verb, FileError* error)
{
    // True means refused, with `error` already filled. Files and links pass at once, since only a
    // real folder can contain its own destination.
    if (!FileManager::isDirectory(from)) return false;
    // Both sides are resolved first, so a destination that reaches the folder through a link or
    // ".." is recognised too.
    if (!IsItemOrInside(Canonical(to), Canonical(from))) return false;
    Fail(error, EINVAL, std::string("cannot ") + verb + " folder " + Quoted(from) + " into itself");
    return true;
}

} // namespace

std::optional<std::vector<std::string>> FileManager::contentsOfDirectory(const std::string& path, FileError* error)
{
    auto entries = contentsOfDirectoryWithKinds(path, error);
    if (!entries) return std::nullopt;
    std::vector<std::string> names;
    names.reserve(entries->size());
    for (auto& entry : *entries) names.push_back(std::move(entry.name));
    return names;
}

std::optional<std::vector<DirectoryEntry>> FileManager::contentsOfDirectoryWithKinds(const std::string& path,
                                                                                    FileError* error)
{
    std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
    if (!dir) {
        FailErrno(error, "cannot list folder " + Quoted(path), errno);
        return std::nullopt;
    }
    std::vector<DirectoryEntry> entries;
    // readdir returns null both at the end and on failure; only errno tells them apart, so it has
    // to be zero before the loop.
    errno = 0;
    while (dirent* entry = readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        DirectoryEntry::Kind kind = DirectoryEntry::Kind::Unknown;
        switch (entry->d_type) {
        case DT_DIR: kind = DirectoryEntry::Kind::Folder; break;
        case DT_REG: kind = DirectoryEntry::Kind::File; break;
        case DT_LNK: kind = DirectoryEntry::Kind::Link; break;
        // DT_UNKNOWN keeps Kind::Unknown, which asks the caller to look at the item, while
        // sockets, pipes and devices become Other.
        case DT_UNKNOWN: break;
        default: kind = DirectoryEntry::Kind::Other; break;
        }
        entries.push_back({std::move(name), kind});
    }
    if (errno != 0) {
        FailErrno(error, "cannot list folder " + Quoted(path), errno);
        return std::nullopt;
    }
    return entries;
}

bool FileManager::fileExists(const std::string& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0;
}

bool FileManager::isDirectory(const std::string& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<FileAttributes> FileManager::attributesOfItem(const std::string& path, FileError* error)
{
    struct stat st{};
    if (lstat(path.c_str(), &st) != 0) {
        FailErrno(error, "cannot read the attributes of " + Quoted(path), errno);
        return std::nullopt;
    }
    FileAttributes a;
    a.isDirectory = S_ISDIR(st.st_mode);
    a.isSymlink = S_ISLNK(st.st_mode);
    a.size = st.st_size;
    // The seconds are widened to 64 bits before the multiplication: 2 s and 5 ns give
    // 2'000'000'005.
    a.modificationTimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return a;
}

bool FileManager::createDirectory(const std::string& path, bool intermediates, FileError* error)
{
    if (path.empty()) return Fail(error, ENOENT, "cannot create a folder with an empty name");
    if (intermediates) {
        if (isDirectory(path)) return true;
        std::string parent = DeletingLastPathComponent(path);
        // For "a/b/c" this makes "a", then "a/b", before the mkdir below makes "c". An empty
        // parent means the current folder, and `parent != path` ends the recursion at "/".
        if (!parent.empty() && parent != path && !isDirectory(parent) && !createDirectory(parent, true, error))
            return false;
    }
    if (mkdir(path.c_str(), 0755) == 0) return true;
    if (errno == EEXIST && intermediates && isDirectory(path)) return true;   // made by someone else meanwhile
    if (errno == EEXIST) return Fail(error, EEXIST, "cannot create folder " + Quoted(path) + ": an item with that name already exists");
    return FailErrno(error, "cannot create folder " + Quoted(path), errno);
}

bool FileManager::removeItem(const std::string& path, FileError* error)
{
    // A path that names no item of its own ("/", ".", "..") would take a whole tree with it.
    const std::string name = LastPathComponent(path);
    if (name.empty() || name == "/" || name == "." || name == "..")
        return Fail(error, EINVAL, "refusing to remove " + Quoted(path) + ": it names no single item");
    // "a.mid" has no parent in its text, so its entry is looked up in the current folder.
    std::string parent = DeletingLastPathComponent(path);
    if (parent.empty()) parent = ".";
    int dirFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return FailErrno(error, "cannot remove " + Quoted(path), errno);
    bool ok = RemoveAt(dirFd, name, path, error);
    close(dirFd);
    return ok;
}

bool FileManager::moveItem(const std::string& from, const std::string& to, FileError* error)
{
    if (!fileExists(from)) return FailErrno(error, "cannot move " + Quoted(from), ENOENT);
    if (RefuseIntoItself(from, to, "move", error)) return false;
    const std::string exists = "cannot move " + Quoted(from) + " to " + Quoted(to) + ": an item with that name already exists";
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int err = errno;
    if (err == EEXIST) return Fail(error, err, exists);
    // EINVAL can be read as "flag not supported" here because RefuseIntoItself has already ruled
    // out a folder moved into itself.
    if (err == EINVAL || err == ENOSYS || err == ENOTSUP) {
        // A file system without RENAME_NOREPLACE: a hard link cannot replace
        // anything either. Folders cannot be linked; check, then rename.
        if (!isDirectory(from)) {
            if (link(from.c_str(), to.c_str()) == 0) {
                unlink(from.c_str());
                return true;
            }
            err = errno;
            if (err == EEXIST) return Fail(error, err, exists);
        } else {
            if (fileExists(to)) return Fail(error, EEXIST, exists);
            if (rename(from.c_str(), to.c_str()) == 0) return true;
            // The new error replaces the first one, so an EXDEV from link or rename still reaches
            // the copy below.
            err = errno;
        }
    }
    if (err == EXDEV) {
        if (fileExists(to)) return Fail(error, EEXIST, exists);
        // The original is removed only after the whole copy has succeeded.
        return CopyOrUndo(from, to, error) && removeItem(from, error);
    }
    return FailErrno(error, "cannot move " + Quoted(from) + " to " + Quoted(to), err);
}

bool FileManager::copyItem(const std::string& from, const std::string& to, FileError* error)
{
    if (!fileExists(from)) return FailErrno(error, "cannot copy " + Quoted(from), ENOENT);
    if (RefuseIntoItself(from, to, "copy", error)) return false;
    if (fileExists(to)) return Fail(error, EEXIST, "cannot copy " + Quoted(from) + " to " + Quoted(to) + ": an item with that name already exists");
    return CopyOrUndo(from, to, error);
}

bool FileManager::copyFileAsNewFile(const std::string& from, const std::string& to, FileError* error)
{
    struct stat st{};
    // lstat makes a link fail the regular file test below, even when it points to a file.
    if (lstat(from.c_str(), &st) != 0) return FailErrno(error, "cannot copy " + Quoted(from), errno);
    if (!S_ISREG(st.st_mode)) return Fail(error, EINVAL, "cannot copy " + Quoted(from) + ": not a file");
    // open() takes the umask off, as for any file the user makes.
    return CopyFileContents(from, to, 0666, error);
}

std::string LastPathComponent(const std::string& path)
{
    // Trailing slashes are dropped but a lone one is kept: "/a/b//" gives "b", "/" gives "/" and
    // an empty path stays empty.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    auto slash = p.rfind('/');
    if (slash == std::string::npos || p == "/") return p;
    return p.substr(slash + 1);
}

std::string DeletingLastPathComponent(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    auto slash = p.rfind('/');
    // "b.mid" gives an empty string, "/b.mid" gives "/" and "/a/b.mid" gives "/a". The root is its
    // own parent.
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

std::string AppendingPathComponent(const std::string& path, const std::string& component)
{
    if (path.empty()) return component;
    if (path.back() == '/') return path + component;
    return path + "/" + component;
}

std::string PathExtension(const std::string& path)
{
    std::string name = LastPathComponent(path);
    auto dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension: ".profile" has none, while "a.tar.gz"
    // has "gz".
    if (dot == std::string::npos || dot == 0) return "";
    return name.substr(dot + 1);
}

std::string DeletingPathExtension(const std::string& path)
{
    std::string ext = PathExtension(path);
    if (ext.empty()) return path;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // The extra 1 is the dot: "/x/song.mid/" is trimmed to 11 characters, less 3 and 1, which
    // leaves "/x/song".
    return p.substr(0, p.size() - ext.size() - 1);
}

unsigned NewFileMode()
{
    // umask() itself can only be read by setting it, which would race with
    // every other thread that creates a file; the kernel tells it here.
    unsigned mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
        std::fclose(status);
    }
    // A mask of 027 gives 0640. If the file or its Umask line cannot be read, the preset 022 gives
    // 0644.
    return 0666 & ~mask;
}

bool IsItemOrInside(const std::string& path, const std::string& item)
{
    // The character after the prefix decides: for "/a/Pop" it is at index 6, a slash in
    // "/a/Pop/b.mid" but a space in "/a/Pop Songs/b.mid". The root already ends in its slash, so
    // it needs no such test.
    return path == item || (path.size() > item.size() && path.compare(0, item.size(), item) == 0 &&
                            (item == "/" || path[item.size()] == '/'));
}

std::optional<std::string> PathAfterMove(const std::string& path, const std::string& from, const std::string& to)
{
    if (from.empty() || !IsItemOrInside(path, from)) return std::nullopt;
    if (path == from) return to;
    // The rest keeps its separator (the root's is the root itself).
    return to + path.substr(from == "/" ? 0 : from.size());
}

} // namespace fnd
