#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/ErrnoMessage.h"
#include "platform/foundation/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace fnd {
namespace {

std::atomic<WriteFunction> gWrite{nullptr};
std::atomic<ReadFunction> gRead{nullptr};

// Where a failure is told: the line for the user and, when asked for, the system's code.
struct Failure {
    std::string* text = nullptr;
    int* code = nullptr;
};

bool Fail(Failure to, const std::string& what, int err)
{
    if (to.text) *to.text = ErrnoMessage(what, err);
    if (to.code) *to.code = err;
    return false;
}

bool Fail(std::string* error, const std::string& what, int err) { return Fail(Failure{error}, what, err); }

// Links are followed this many times at most, as the system does.
constexpr int kMaxLinkHops = 40;

// The file a path names once its links (and links to links) are followed: a
// save replaces that file and leaves the links as they are. A link that
// points nowhere yet names the file the save makes. False (with the errno)
// for a loop of links or a link that cannot be read.
bool FollowLinks(const std::string& path, std::string& target, int& err)
{
    target = path;
    for (int hops = 0; hops < kMaxLinkHops; ++hops) {
        struct stat st{};
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<size_t>(n) >= link.size()) {
            err = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        link.resize(static_cast<size_t>(n));
        target = link.front() == '/' ? link : AppendingPathComponent(DeletingLastPathComponent(target), link);
    }
    err = ELOOP;
    return false;
}

// The rename itself lives in the folder; without this a crash can still lose it.
void SyncFolder(const std::string& folder)
{
    int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

// A copy of `from` in a new temporary file beside `path`, on the disk; its name, or empty.
std::string CopyBeside(const std::string& from, const std::string& path, Failure error)
{
    int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        Fail(error, "cannot open \"" + from + "\"", errno);
        return {};
    }
    std::string temp = AppendingPathComponent(DeletingLastPathComponent(path), "." + LastPathComponent(path) + ".XXXXXX");
    int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        Fail(error, "cannot create a temporary file beside \"" + path + "\"", errno);
        close(in);
        return {};
    }
    struct stat source{};
    int err = fstat(in, &source) == 0 && fchmod(out, source.st_mode & 07777) == 0 ? 0 : errno;
    if (!err) err = ReadChunks(in, [&](std::string_view chunk) { return WriteAll(out, chunk, gWrite.load()); });
    if (!err && fsync(out) != 0) err = errno;
    close(in);
    if (close(out) != 0 && !err) err = errno;
    if (err) {
        unlink(temp.c_str());
        Fail(error, "cannot copy \"" + from + "\" beside \"" + path + "\"", err);
        return {};
    }
    return temp;
}

} // namespace

void SetWriteFunctionForTesting(WriteFunction function)
{
    gWrite.store(function);
}

void SetReadFunctionForTesting(ReadFunction function)
{
    gRead.store(function);
}

bool WriteFileAtomically(const std::string& linkedPath, std::string_view bytes, std::string* error,
                         std::optional<mode_t> forcedMode, AtomicLinks links)
{
    std::string path = linkedPath;
    if (int err = 0; links == AtomicLinks::Follow && !FollowLinks(linkedPath, path, err))
        return Fail(error, "cannot follow the links of \"" + linkedPath + "\"", err);
    // The temporary file must be in the same folder: rename is atomic only within one file system.
    // A dot in front keeps one left by a crash out of the file lists.
    const std::string folder = DeletingLastPathComponent(path);
    std::string temp = AppendingPathComponent(folder, "." + LastPathComponent(path) + ".XXXXXX");
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Fail(error, "cannot create a temporary file beside \"" + path + "\"", errno);

    auto abandon = [&](const std::string& what, int err) {
        close(fd);
        unlink(temp.c_str());
        return Fail(error, what, err);
    };

    // Keep the owner, group and permissions of the file being replaced; a new
    // file gets the usual ones. The owner only where the system lets us give
    // it (a user may not give away a file), and before the permissions, since
    // a change of owner clears the set-id bits.
    // mkostemp makes the file 0600, so a forced 0600 file is never readable by others, not even for a moment.
    struct stat old{};
    mode_t mode = static_cast<mode_t>(NewFileMode());
    if (lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode = old.st_mode & 07777;
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Refused: the new file keeps our own owner and group.
        }
    }
    if (forcedMode) mode = *forcedMode;
    if (fchmod(fd, mode) != 0) return abandon("cannot set the permissions of \"" + temp + "\"", errno);

    if (int err = WriteAll(fd, bytes, gWrite.load())) return abandon("cannot write \"" + path + "\"", err);
    if (fsync(fd) != 0) return abandon("cannot flush \"" + path + "\" to disk", errno);
    if (close(fd) != 0) {
        int err = errno;
        unlink(temp.c_str());
        return Fail(error, "cannot close \"" + path + "\"", err);
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        unlink(temp.c_str());
        return Fail(error, "cannot replace \"" + path + "\"", err);
    }
    SyncFolder(folder);
    return true;
}

bool ReplaceFileByMoving(const std::string& from, const std::string& path, std::string* text, int* code)
{
    const Failure error{text, code};
    struct stat source{};
    if (lstat(from.c_str(), &source) != 0) return Fail(error, "cannot move \"" + from + "\"", errno);
    if (!S_ISREG(source.st_mode)) return Fail(error, "cannot move \"" + from + "\"", EINVAL);
    int fd = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Fail(error, "cannot open \"" + from + "\"", errno);
    const bool synced = fsync(fd) == 0;
    const int syncError = errno;
    close(fd);
    if (!synced) return Fail(error, "cannot flush \"" + from + "\" to disk", syncError);

    if (rename(from.c_str(), path.c_str()) == 0) {
        SyncFolder(DeletingLastPathComponent(path));
        return true;
    }
    if (errno != EXDEV) return Fail(error, "cannot move \"" + from + "\" to \"" + path + "\"", errno);
    const std::string copy = CopyBeside(from, path, error);
    if (copy.empty()) return false;
    if (rename(copy.c_str(), path.c_str()) != 0) {
        int err = errno;
        unlink(copy.c_str());
        return Fail(error, "cannot move \"" + from + "\" to \"" + path + "\"", err);
    }
    SyncFolder(DeletingLastPathComponent(path));
    unlink(from.c_str());
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(error, "cannot open \"" + path + "\"", errno);
    bytes.clear();
    int err = ReadChunks(
        fd,
        [&](std::string_view chunk) {
            bytes.append(chunk);
            return 0;
        },
        gRead.load());
    if (err) {
        close(fd);
        return Fail(error, "cannot read \"" + path + "\"", err);
    }
    close(fd);
    return true;
}

} // namespace fnd
