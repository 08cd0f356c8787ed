#pragma once
// A byte-at-a-time reader or writer over one file, buffered in 8192-byte
// blocks, on which the MIDI file reader, the quick scans and the writer work.
// Reads never fail: bytes past the end of the file read as 0, so a caller that
// must not invent data bounds its lengths with Tell() against the file size.

#include <cstdint>
#include <memory>

#include "songmodel/PortableFile.h"

class CRWCache {
public:
    static constexpr int32_t kBufferSize = 8192;
    static constexpr int32_t kWriteMode = 1;

    // mode 1 writes; anything else reads.
    explicit CRWCache(int32_t mode);
    ~CRWCache();
    CRWCache(const CRWCache&) = delete;
    CRWCache& operator=(const CRWCache&) = delete;

    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return open; }

    // Always delivers n bytes; past the end of the file they are 0.
    int32_t Read(void* destination, int32_t n);
    uint8_t ReadByte()
    {
        if (pos >= kBufferSize) Refill();
        ++logicalPosition;
        return buffer[pos++];
    }
    // Moves on n bytes as Read would, without copying them anywhere.
    void Skip(int64_t n);
    // The file's bytes from the read position to the end of the buffered
    // block (refilled first when it is used up), without moving on: a
    // reader takes them from memory and then Skips what it used. Zero bytes
    // at the end of the file.
    int32_t BufferedBytes(const uint8_t*& bytes);
    void Write(const void* data, int32_t n);
    void Flush();
    void Seek(int64_t position);
    void StepBack(int32_t n);

    // The file position of the next byte Read delivers (it may lie past the
    // end of the file once zeros are being delivered).
    int64_t Tell() const { return logicalPosition; }
    // The size of the open file, or -1.
    int64_t FileSize() const { return PGetFileSize(file.stream); }

    // Writer's counters: bytes since open or the last flush (its file
    // position), and bytes since it last set `counted` to 0 (a chunk length).
    int32_t written = 0;
    int32_t counted = 0;
    // Set by the writer before Close: cut the file at truncateAt.
    bool truncate = false;
    int32_t truncateAt = 0;

private:
    void Refill();
    void EmptyForReading()
    {
        pos = kBufferSize;
        loaded = false;
    }

    int32_t pos = kBufferSize;
    std::unique_ptr<uint8_t[]> buffer;
    PFile file;
    int32_t mode;
    bool open = false;
    int32_t lastRefill = 0;
    bool loaded = false;  // the buffer holds the block around pos (not so after a seek)
    int64_t logicalPosition = 0;
};
