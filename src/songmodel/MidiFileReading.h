#pragma once
// The low-level reads of a Standard MIDI File over a reading CRWCache, shared
// by the loader, the format probe and the quick scan.

#include <cstdint>

#include "songmodel/RWCache.h"

// "MThd" must end within the first 201 bytes of a file; a byte 0xFF before it
// ends the search (such files are taken for something else).
inline constexpr int kHeaderSearchBytes = 201;
// Variable-length numbers are read over at most 5 bytes.
inline constexpr int kMaxVariableLengthBytes = 5;

// Finds "MThd" from the cache's position. `bytesRead` gets the bytes read.
bool FindMidiHeader(CRWCache& cache, int32_t& bytesRead);
int32_t ReadBigEndian32(CRWCache& cache);
int16_t ReadBigEndian16(CRWCache& cache);   // the high byte sign-extended
// Returns the bytes used (1 to 5).
int ReadVariableLength(CRWCache& cache, uint32_t& value);
// Three bytes of microseconds per quarter as BPM x 100, rounded to the
// nearest (an exact half down) and held to 100..99999; 0 microseconds reads
// as 99999.
void ReadTempoBPM(CRWCache& cache, int32_t& bpmTimes100);
int32_t TempoFromMicroseconds(uint32_t microsecondsPerQuarter);
// 2^n as a 16-bit value (0 once the bit leaves 16 bits), 1 for 0.
uint16_t PowerOfTwo(int n);
// Channel messages other than program change and channel pressure.
constexpr bool HasSecondDataByte(uint8_t status) { return status < 0xC0 || status >= 0xE0; }

// The bytes of a track as the file really holds them. A cache reads zeros
// past the end of the file; a track reader must not turn those into events,
// so every read here stops at `end` (the file size) and marks the track as
// cut short, and every length is checked against what is left before use.
class TrackBytes {
public:
    TrackBytes(CRWCache& cache, int64_t end) : cache_(cache), end_(end) {}

    uint8_t Next()
    {
        if (cache_.Tell() >= end_) {
            cutShort_ = true;
            return 0;
        }
        return cache_.ReadByte();
    }
    uint32_t VariableLength()
    {
        uint32_t value = 0;
        for (int i = 0; i < kMaxVariableLengthBytes; ++i) {
            uint8_t byte = Next();
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80)) break;
        }
        return value;
    }
    int64_t Left() const { return end_ - cache_.Tell(); }
    // Whether n more bytes are there; marks the track cut short when not.
    bool Has(int64_t n)
    {
        if (n <= Left()) return true;
        cutShort_ = true;
        return false;
    }
    // Skips n bytes, or marks the track cut short when they are not there.
    void Skip(int64_t n)
    {
        if (Has(n)) cache_.Skip(n);
    }
    bool CutShort() const { return cutShort_; }
    CRWCache& cache() { return cache_; }

private:
    CRWCache& cache_;
    int64_t end_;
    bool cutShort_ = false;
};
