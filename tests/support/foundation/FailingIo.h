#pragma once
// Reads and writes that fail as a full or broken disk makes them fail, for
// the seams of fnd::WriteFileAtomically and fnd::ReadWholeFile.

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace fndtest {

inline ssize_t DiskFullWrite(int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}

inline ssize_t FailingRead(int, void*, size_t)
{
    errno = EIO;
    return -1;
}

} // namespace fndtest
