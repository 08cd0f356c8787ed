#include "songmodel/PortableFile.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

PFile::PFile(const char* path, int flags)
{
    opened = POpenFile(path, flags, *this) == 0;
}

PFile::~PFile()
{
    if (stream) PCloseFile(stream);
}

namespace {

struct OpenMode {
    int flag;
    int openFlags;
    const char* streamMode;
};

constexpr OpenMode kOpenModes[] = {
    {kPFileReadWrite, O_RDWR, "rb+"},
    {kPFileRead, O_RDONLY, "rb"},
    {kPFileWrite, O_WRONLY | O_CREAT | O_TRUNC, "wb"},
};

// The descriptor is opened non-blocking so that a FIFO without a writer
// cannot stall us before fstat can tell what it is.
FILE* OpenRegularFile(const char* path, const OpenMode& mode)
{
    int fd = open(path, mode.openFlags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = error;
        return nullptr;
    }
    // O_NONBLOCK stays: Linux ignores it for regular files.
    FILE* stream = fdopen(fd, mode.streamMode);
    if (!stream) {
        int error = errno;
        close(fd);
        errno = error;
    }
    return stream;
}

}  // namespace

int POpenFile(const char* path, int flags, PFile& file)
{
    errno = 0;
    for (const OpenMode& mode : kOpenModes) {
        if (!(flags & mode.flag)) continue;
        if (file.stream) PCloseFile(file.stream);
        file.stream = path ? OpenRegularFile(path, mode) : nullptr;
        break;
    }
    if (file.stream) return 0;
    return errno != 0 ? errno : -1;
}

int PCloseFile(FILE* stream)
{
    if (!stream) return -1;
    return fclose(stream) == 0 ? 0 : -1;
}

int64_t PReadFile(FILE* stream, void* buffer, int64_t n)
{
    if (!stream || n <= 0) return -1;
    size_t got = fread(buffer, 1, static_cast<size_t>(n), stream);
    return got == 0 ? -1 : static_cast<int64_t>(got);
}

int64_t PWriteFile(FILE* stream, const void* data, int64_t n)
{
    if (!stream || n < 0) return -1;
    size_t put = fwrite(data, 1, static_cast<size_t>(n), stream);
    return put == static_cast<size_t>(n) ? n : -1;
}

int64_t PSeekFile(FILE* stream, int64_t offset, int origin)
{
    if (!stream || fseeko(stream, static_cast<off_t>(offset), origin) != 0) return -1;
    return static_cast<int64_t>(ftello(stream));
}

int PSetFilePosition(FILE* stream, int originCode, int64_t offset)
{
    static constexpr int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (originCode < 0 || originCode > 2) return -1;
    return PSeekFile(stream, offset, kOrigins[originCode]) < 0 ? -1 : 0;
}

int PTellFile(FILE* stream, int64_t& position)
{
    if (!stream) return -1;
    off_t at = ftello(stream);
    if (at < 0) return -1;
    position = static_cast<int64_t>(at);
    return 0;
}

int64_t PGetFileSize(FILE* stream)
{
    // With no output waiting in the stream's buffer the file system knows
    // the size: one call, without moving the stream (seeking to the end and
    // back would make it read the file's tail and then its start again, and
    // the lists ask this of thousands of files).
    struct stat st {};
    if (stream && __fpending(stream) == 0 && fstat(fileno(stream), &st) == 0) return static_cast<int64_t>(st.st_size);
    int64_t here = 0;
    if (PTellFile(stream, here) != 0) return -1;
    int64_t size = PSeekFile(stream, 0, SEEK_END);
    PSeekFile(stream, here, SEEK_SET);
    return size;
}

int PSetEndOfFile(FILE*, int64_t)
{
    return 0;
}
