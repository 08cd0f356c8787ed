/*
 * Wraps an anonymous memory file whose /proc path leads to it only while this object keeps the
 * descriptor open.
 */
#include "support/smf/MemoryFile.h"

#include <sys/mman.h>
#include <unistd.h>

namespace smf {

MemoryFile::MemoryFile(const char* name) : descriptor_(memfd_create(name, 0))
{
    if (descriptor_ >= 0) path_ = "/proc/self/fd/" + std::to_string(descriptor_);
}

MemoryFile::~MemoryFile()
{
    if (descriptor_ >= 0) close(descriptor_);
}

bool MemoryFile::Write(const uint8_t* data, size_t size)
{
    // Emptied first, so shorter contents leave no old tail.
    if (descriptor_ < 0 || ftruncate(descriptor_, 0) != 0) return false;
    return size == 0 || pwrite(descriptor_, data, size, 0) == static_cast<ssize_t>(size);
}

}  // namespace smf
