#pragma once
// The read and write loops every file operation here needs: EINTR retried,
// short writes continued, failures returned as an errno value (0 = success).

#include <functional>
#include <string_view>
#include <sys/types.h>

namespace fnd {

using WriteFunction = ssize_t (*)(int fd, const void* buffer, size_t size);
using ReadFunction = ssize_t (*)(int fd, void* buffer, size_t size);

// Writes all of `bytes` with `write` (write(2) when null).
int WriteAll(int fd, std::string_view bytes, WriteFunction write = nullptr);

// Reads `fd` to its end (with `read`, read(2) when null), handing each chunk
// to `sink`; a non-zero value from the sink stops the loop and is returned.
int ReadChunks(int fd, const std::function<int(std::string_view chunk)>& sink, ReadFunction read = nullptr);

} // namespace fnd
