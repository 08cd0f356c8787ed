/*
 * Checks that a file is a RIFF sound bank and digs out the name it carries. ReadSoundBankName
 * walks the top-level chunks in order until it meets an INFO list, then walks that list's
 * subchunks until INAM. The helpers share the cache's position, so each must leave it just behind
 * what it consumed.
 */
#include "engine/SoundBankName.h"

#include "songmodel/RWCache.h"

#include <cstring>

namespace {

constexpr int kMaxInfoSubchunks = 99;

struct ChunkHeader {
    char id[4];
    uint32_t size;
};

bool Is(const char* id, const char (&tag)[5]) { return std::memcmp(id, tag, 4) == 0; }

// The cache reads zeros past the end: every read is checked against the real size.
bool ReadBytes(CRWCache& in, int64_t fileSize, void* out, int32_t n)
{
    if (in.Tell() + n > fileSize) return false;
    in.Read(out, n);
    return true;
}

bool ReadHeader(CRWCache& in, int64_t fileSize, ChunkHeader& header)
{
    uint8_t bytes[8];
    if (!ReadBytes(in, fileSize, bytes, 8)) return false;
    std::memcpy(header.id, bytes, 4);
    // The size is little-endian: bytes 2C 01 00 00 give 300. The last byte is made unsigned before
    // the shift so that it cannot land in an int's sign bit.
    header.size = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<uint32_t>(bytes[7]) << 24;
    return true;
}

// RIFF chunks are padded to an even length.
bool SkipChunk(CRWCache& in, int64_t fileSize, uint32_t size)
{
    const int64_t end = in.Tell() + size + (size & 1);
    // The data must fit, but its pad byte may be missing: 5 bytes from position 20 give an end of
    // 26, accepted in a file of 25.
    if (end > fileSize + (size & 1)) return false;
    in.Seek(end);
    return true;
}

} // namespace

int ReadSoundBankName(const char* path, char* name, int32_t nameSize, uint8_t* isBank)
{
    *isBank = 0;
    if (!name || nameSize <= 0) return 0;
    CRWCache in(0);
    if (!in.Open(path)) return 0;
    const int64_t fileSize = in.FileSize();
    char form[12];
    if (fileSize < 12 || !ReadBytes(in, fileSize, form, 12)) return 0;
    if (!Is(form, "RIFF") || !(Is(form + 8, "DLS ") || Is(form + 8, "sfbk"))) return 0;
    *isBank = 1;
    ChunkHeader chunk{};
    while (ReadHeader(in, fileSize, chunk)) {
        char type[4];
        if (!Is(chunk.id, "LIST") || chunk.size < 4 || !ReadBytes(in, fileSize, type, 4)) {
            if (!SkipChunk(in, fileSize, chunk.size)) return 0;
            continue;
        }
        if (!Is(type, "INFO")) {
            if (!SkipChunk(in, fileSize, chunk.size - 4)) return 0;
            continue;
        }
        for (int i = 0; i < kMaxInfoSubchunks; ++i) {
            ChunkHeader sub{};
            if (!ReadHeader(in, fileSize, sub)) return 0;
            if (Is(sub.id, "INAM")) {
                // Leaves room for the terminator: with a buffer of 200 a 300-byte name is cut to
                // 199. Comparing as unsigned keeps a huge size from turning negative.
                const int32_t n = static_cast<int32_t>(sub.size < static_cast<uint32_t>(nameSize - 1) ? sub.size : nameSize - 1);
                if (!ReadBytes(in, fileSize, name, n)) return 0;
                name[n] = 0;
                return 1;
            }
            if (!SkipChunk(in, fileSize, sub.size)) return 0;
        }
        return 0;
    }
    return 0;
}
