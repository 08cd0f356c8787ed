#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/FileManager.h"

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
std::atomic<ReadFunction> gRead{nullptr};

bool Fail(std::string* error, const std::string& what, int err)
{
    if (error) *error = what + ": " + std::strerror(err);
    return false;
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

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error)
{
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

    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat old{};
    mode_t mode = 0644;
    if (stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;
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
    // The rename itself lives in the folder; without this a crash can still lose it.
    int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
