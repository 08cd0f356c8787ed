#pragma once
// The song model's thin file layer: plain functions over the C library's
// buffered streams, so the readers, the writer and the bank-name reader share
// one way of opening, moving in and closing a file. Errors are -1 unless a
// function says otherwise.

#include <cstdint>
#include <cstdio>

// Open flags, tested in this order (other bits are ignored).
inline constexpr int kPFileReadWrite = 0x100;  // "rb+"
inline constexpr int kPFileRead = 0x200;       // "rb"
inline constexpr int kPFileWrite = 0x400;      // "wb"

struct PFile {
    FILE* stream = nullptr;
    bool opened = false;

    PFile() = default;
    PFile(const char* path, int flags);
    // A stream still open when its record goes away is closed, so an early
    // return can never leak the descriptor.
    ~PFile();
    PFile(const PFile&) = delete;
    PFile& operator=(const PFile&) = delete;
};

// Opens `path` into `file`. Only regular files are opened: a FIFO or a device
// would block or never end, and nothing the song model reads is either.
// Returns 0 when a stream is open, else the system error number when one is
// set, else -1. With none of the three flags the stream is left as it was.
int POpenFile(const char* path, int flags, PFile& file);
int PCloseFile(FILE* stream);
// Bytes read, or -1 when none were.
int64_t PReadFile(FILE* stream, void* buffer, int64_t n);
// n, or -1 when the write failed.
int64_t PWriteFile(FILE* stream, const void* data, int64_t n);
// The new position, or -1. `origin` is SEEK_SET, SEEK_CUR or SEEK_END.
int64_t PSeekFile(FILE* stream, int64_t offset, int origin);
// 0 or -1; origin code 0 start, 1 current, 2 end.
int PSetFilePosition(FILE* stream, int originCode, int64_t offset);
int PTellFile(FILE* stream, int64_t& position);
// Seeks to the end and back; -1 when the position cannot be read.
int64_t PGetFileSize(FILE* stream);
// Reports success and changes nothing: files are written from the start with
// "wb", so there is never a longer tail to cut.
int PSetEndOfFile(FILE* stream, int64_t position);
