#pragma once
// The low-level reads of a Standard MIDI File over a reading CRWCache, shared
// by the loader, the format probe and the quick scan.

#include <algorithm>
#include <bit>
#include <numeric>
#include <cstdint>

#include "songmodel/RWCache.h"
#include "songmodel/TimeBase.h"

// "MThd" must end within the first 201 bytes of a file; a byte 0xFF before it
// ends the search (such files are taken for something else).
inline constexpr int kHeaderSearchBytes = 201;
// Variable-length numbers are read over at most 5 bytes.
inline constexpr int kMaxVariableLengthBytes = 5;

// Finds "MThd" from the cache's position. `bytesRead` gets the bytes read.
bool FindMidiHeader(CRWCache& cache, int32_t& bytesRead);
// The same search over any bytes: `nextByte()` gives the next one (0 past
// the end, as a cache does).
template <typename NextByte>
bool MatchMidiHeader(NextByte&& nextByte, int32_t& bytesRead)
{
    static constexpr uint8_t kTag[4] = {'M', 'T', 'h', 'd'};
    int matched = 0;
    bytesRead = 0;
    while (bytesRead < kHeaderSearchBytes) {
        const uint8_t byte = nextByte();
        ++bytesRead;
        if (byte == 0xFF) return false;
        if (byte == kTag[matched]) {
            if (++matched == 4) return true;
        } else {
            // The byte that broke a partial match is not tried as a new start.
            matched = 0;
        }
    }
    return false;
}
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

// File ticks to store ticks: (sum of delta times) x 192 / division, rounded
// to the nearest store tick (an exact half up), as every event of a track
// needs it. Rounded, not truncated: a writer that rounds back to the file's
// division then gives every tick of a file of up to 192 per quarter back as
// it was, and a finer file comes back from a save at the store tick nearest
// each event, and from a second save unchanged (see FileTicks in the
// writer).
//
// A 64-bit division per event is much of a load's time. The fraction
// 192 / division is taken in lowest terms, so the usual divisions (96, 192,
// 384, 768 ...) need a shift at most; any other quotient comes from a
// multiplication by the rounded-up reciprocal: for a numerator below 2^48
// and a divisor below 2^15 the error of that product stays under 2^-16,
// less than the distance of any non-integer quotient from the next integer
// (at least 1/divisor), so the floor taken of sum x factor + divisor / 2 is
// exact. Larger numerators are divided.
class DeltaTimeScale {
public:
    // A division of 1 to 32767, as a file's header gives it.
    explicit DeltaTimeScale(int32_t division)
    {
        const uint64_t common = std::gcd(static_cast<uint64_t>(kTicksPerQuarter), static_cast<uint64_t>(division));
        factor_ = static_cast<uint64_t>(kTicksPerQuarter) / common;
        divisor_ = static_cast<uint64_t>(division) / common;
        half_ = divisor_ / 2;
        if ((divisor_ & (divisor_ - 1)) == 0) shift_ = std::countr_zero(divisor_);
        else if (divisor_ < 32768) reciprocal_ = UINT64_MAX / divisor_ + 1;
    }
    uint64_t StoreTicks(uint64_t fileTicks) const
    {
        // For an odd divisor half_ is (divisor - 1) / 2, and no quotient lies
        // exactly half-way.
        const uint64_t scaled = fileTicks * factor_ + half_;
        if (shift_ >= 0) return scaled >> shift_;
        if (reciprocal_ == 0 || (scaled >> 48) != 0) return scaled / divisor_;
        return static_cast<uint64_t>((static_cast<unsigned __int128>(scaled) * reciprocal_) >> 64);
    }

private:
    uint64_t factor_ = 1;
    uint64_t divisor_ = 1;
    uint64_t half_ = 0;
    int shift_ = -1;           // the divisor is 2^shift_
    uint64_t reciprocal_ = 0;  // 0: divide
};

// The bytes of a track as the file really holds them. A cache reads zeros
// past the end of the file; a track reader must not turn those into events,
// so every read here stops at `end` (the file size) and marks the track as
// cut short, and every length is checked against what is left before use.
//
// Bytes are taken straight from the cache's buffered block, which a track
// reader walks once per byte; the cache moves on by what was taken whenever
// it is reached directly (cache()) and when this reader goes, so the two
// never disagree about the position. A reference from cache() is good only
// until the next Next().
class TrackBytes {
public:
    TrackBytes(CRWCache& cache, int64_t end) : cache_(cache), end_(end) {}
    ~TrackBytes() { GiveBackWindow(); }
    TrackBytes(const TrackBytes&) = delete;
    TrackBytes& operator=(const TrackBytes&) = delete;

    uint8_t Next()
    {
        if (next_ < limit_) return *next_++;
        return NextFromCache();
    }
    uint32_t VariableLength()
    {
        if (next_ < limit_ && (*next_ & 0x80) == 0) return *next_++;  // most delta times are one byte
        uint32_t value = 0;
        for (int i = 0; i < kMaxVariableLengthBytes; ++i) {
            uint8_t byte = Next();
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80)) break;
        }
        return value;
    }
    // The file position of the next byte.
    int64_t Tell() const { return window_ ? windowStart_ + (next_ - window_) : cache_.Tell(); }
    int64_t Left() const { return end_ - Tell(); }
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
        if (Has(n)) cache().Skip(n);
    }
    bool CutShort() const { return cutShort_; }
    CRWCache& cache()
    {
        GiveBackWindow();
        return cache_;
    }

private:
    uint8_t NextFromCache()
    {
        GiveBackWindow();
        if (cache_.Tell() >= end_) {
            cutShort_ = true;
            return 0;
        }
        const uint8_t* bytes = nullptr;
        const int64_t available = std::min<int64_t>(cache_.BufferedBytes(bytes), end_ - cache_.Tell());
        if (available <= 0) return cache_.ReadByte();
        window_ = next_ = bytes;
        limit_ = bytes + available;
        windowStart_ = cache_.Tell();
        return *next_++;
    }
    void GiveBackWindow()
    {
        if (window_ == nullptr) return;
        cache_.Skip(next_ - window_);
        window_ = next_ = limit_ = nullptr;
    }

    CRWCache& cache_;
    int64_t end_;
    bool cutShort_ = false;
    // The part of the cache's block being read: [window_, limit_), next_ the
    // next byte, windowStart_ the file position of window_.
    const uint8_t* window_ = nullptr;
    const uint8_t* next_ = nullptr;
    const uint8_t* limit_ = nullptr;
    int64_t windowStart_ = 0;
};
