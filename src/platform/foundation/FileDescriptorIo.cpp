/*
 * Turns read(2) and write(2), which may stop early, into loops that finish or return an errno
 * value. ReadChunks can feed WriteAll directly, since a sink's result uses the same convention.
 */
#include "platform/foundation/FileDescriptorIo.h"

#include <unistd.h>

#include <cerrno>

namespace fnd {

int WriteAll(int fd, std::string_view bytes, WriteFunction write)
{
    if (!write) write = &::write;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;          // no progress and no reason: do not spin
        // After 4 of 10 bytes, the next call starts at offset 4 with 6 left.
        done += static_cast<size_t>(n);
    }
    return 0;
}

int ReadChunks(int fd, const std::function<int(std::string_view)>& sink, ReadFunction read)
{
    if (!read) read = &::read;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        // The chunk points into `buffer`, which the next read overwrites.
        if (int err = sink(std::string_view(buffer, static_cast<size_t>(n)))) return err;
    }
}

} // namespace fnd
