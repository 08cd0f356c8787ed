#include "platform/foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace fnd {
namespace {

std::atomic<WriteFunction> gWrite{nullptr};

bool Fail(std::string* error, const std::string& what, int err)
{
    if (error) *error = what + ": " + std::strerror(err);
    return false;
}

std::string FolderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace

void SetWriteFunctionForTesting(WriteFunction function)
{
    gWrite.store(function);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error)
{
    // The temporary file must be in the same folder: rename is atomic only within one file system.
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return Fail(error, "cannot create a temporary file beside \"" + path + "\"", errno);

    auto abandon = [&](const std::string& what, int err) {
        close(fd);
        unlink(temp.c_str());
        return Fail(error, what, err);
    };

    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat old{};
    mode_t mode = 0644;
    if (stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
    if (fchmod(fd, mode) != 0) return abandon("cannot set the permissions of \"" + temp + "\"", errno);

    WriteFunction writeFn = gWrite.load();
    if (!writeFn) writeFn = &::write;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = writeFn(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return abandon("cannot write \"" + path + "\"", n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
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
    // The rename itself lives in the folder; without this a crash can still lose it.
    int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(error, "cannot open \"" + path + "\"", errno);
    bytes.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            close(fd);
            return Fail(error, "cannot read \"" + path + "\"", err);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

} // namespace fnd
