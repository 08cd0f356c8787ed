/*
 * Serves bytes from a file through one 8192-byte buffer, or gathers bytes in it for writing, as
 * the mode given at construction decides. When reading, pos is the index of the next byte, and
 * 8192 means the buffer is used up, so the next read refills it. When writing, pos counts the
 * bytes still waiting for the file. The file itself stands ahead of the reader by what is
 * buffered, so moves out of the buffer seek from logicalPosition.
 */
#include "songmodel/RWCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CRWCache::CRWCache(int32_t mode) : buffer(new uint8_t[kBufferSize]()), mode(mode) {}

CRWCache::~CRWCache()
{
    Close();
}

bool CRWCache::Open(const char* path)
{
    Close();
    bool writing = mode == kWriteMode;
    if (POpenFile(path, writing ? kPFileWrite : kPFileRead, file) != 0) return false;
    file.opened = true;
    open = true;
    written = counted = 0;
    logicalPosition = 0;
    lastRefill = 0;
    if (writing)
        pos = 0;
    else
        EmptyForReading();
    return true;
}

void CRWCache::Close()
{
    if (!open) return;
    if (mode == kWriteMode) {
        // The waiting bytes must reach the file before it is cut, or they would land after the
        // cut.
        Flush();
        if (truncate && PSetEndOfFile(file.stream, truncateAt) != 0)
            std::puts("CRWCache::Close()->PSetEndOfFile() failed");
    }
    PCloseFile(file.stream);
    file.stream = nullptr;
    file.opened = false;
    open = false;
}

void CRWCache::Refill()
{
    // Clearing first makes a short read leave zeros behind the bytes it got, not bytes of the
    // block before.
    std::memset(buffer.get(), 0, kBufferSize);
    size_t got = file.stream ? fread(buffer.get(), 1, kBufferSize, file.stream) : 0;
    lastRefill = static_cast<int32_t>(got);
    pos = 0;
    loaded = true;
}

int32_t CRWCache::Read(void* destination, int32_t n)
{
    auto* out = static_cast<uint8_t*>(destination);
    int32_t left = n;
    while (left > 0) {
        if (pos >= kBufferSize) Refill();
        // A read of 10 bytes at pos 8190 takes 2, refills, then takes 8.
        int32_t take = std::min(left, kBufferSize - pos);
        std::memcpy(out, buffer.get() + pos, static_cast<size_t>(take));
        out += take;
        pos += take;
        left -= take;
    }
    logicalPosition += n;
    return n;
}

void CRWCache::Skip(int64_t n)
{
    if (n <= 0) return;
    int64_t inBuffer = kBufferSize - pos;
    if (n <= inBuffer) {
        pos += static_cast<int32_t>(n);
        logicalPosition += n;
        return;
    }
    Seek(logicalPosition + n);
}

int32_t CRWCache::BufferedBytes(const uint8_t*& bytes)
{
    if (pos >= kBufferSize) Refill();
    bytes = buffer.get() + pos;
    // pos can stand past lastRefill once zeros are being read; the clamp makes that 0.
    return std::max(0, lastRefill - pos);
}

void CRWCache::Write(const void* data, int32_t n)
{
    const auto* in = static_cast<const uint8_t*>(data);
    for (int32_t i = 0; i < n; ++i) {
        if (pos >= kBufferSize) {
            PWriteFile(file.stream, buffer.get(), kBufferSize);
            pos = 0;
        }
        buffer[pos++] = in[i];
        ++written;
        ++counted;
    }
}

void CRWCache::Flush()
{
    if (pos > 0) PWriteFile(file.stream, buffer.get(), pos);
    pos = 0;
    written = counted = 0;
}

void CRWCache::Seek(int64_t position)
{
    if (mode == kWriteMode) {
        Flush();
        PSeekFile(file.stream, position, SEEK_SET);
        pos = 0;
        written = counted = 0;
        return;
    }
    PSeekFile(file.stream, position, SEEK_SET);
    logicalPosition = position;
    EmptyForReading();
}

// Within the buffer this only moves the index. Further back it re-reads from
// the exact file position, so the bytes (and the zeros past the end) come out
// as they did the first time.
void CRWCache::StepBack(int32_t n)
{
    if (n <= 0) return;
    // After a seek pos is 8192 although the buffer holds old bytes, hence the test of loaded.
    if (loaded && n <= pos) {
        pos -= n;
        logicalPosition -= n;
        return;
    }
    Seek(std::max<int64_t>(0, logicalPosition - n));
}
