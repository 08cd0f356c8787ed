/*
 * Builds numbers from bytes taken one at a time from a cache; each read moves its position on, so
 * calls must follow the file's field order. The tempo arithmetic needs no cache, so the writer can
 * use it too.
 */
#include "songmodel/MidiFileReading.h"

#include "songmodel/EventCell.h"
#include "songmodel/RWCache.h"
#include "songmodel/TimeBase.h"

bool FindMidiHeader(CRWCache& cache, int32_t& bytesRead)
{
    return MatchMidiHeader([&cache] { return cache.ReadByte(); }, bytesRead);
}

int32_t ReadBigEndian32(CRWCache& cache)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | cache.ReadByte();
    return static_cast<int32_t>(value);
}

int16_t ReadBigEndian16(CRWCache& cache)
{
    // Separate statements fix the order of the reads; within one expression either byte could be
    // fetched first.
    uint16_t high = cache.ReadByte();
    uint16_t low = cache.ReadByte();
    return static_cast<int16_t>((high << 8) | low);
}

int ReadVariableLength(CRWCache& cache, uint32_t& value)
{
    value = 0;
    int used = 0;
    // A fifth byte ends the number even with its high bit set.
    while (used < kMaxVariableLengthBytes) {
        uint8_t byte = cache.ReadByte();
        ++used;
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) break;
    }
    return used;
}

int32_t TempoFromMicroseconds(uint32_t microseconds)
{
    if (microseconds == 0) return kMaxTempo;
    constexpr uint64_t kMicrosecondsPerMinuteTimes100 = 6'000'000'000ULL;
    uint64_t quotient = kMicrosecondsPerMinuteTimes100 / microseconds;
    uint64_t remainder = kMicrosecondsPerMinuteTimes100 % microseconds;
    if (2 * remainder > microseconds) ++quotient;
    // Compared in 64 bits before narrowing: 1 microsecond gives 6,000,000,000, too large for
    // int32_t.
    if (quotient > static_cast<uint64_t>(kMaxTempo)) return kMaxTempo;
    return Clamp<int32_t>(static_cast<int32_t>(quotient), kMinTempo, kMaxTempo);
}

void ReadTempoBPM(CRWCache& cache, int32_t& bpmTimes100)
{
    uint32_t microseconds = 0;
    for (int i = 0; i < 3; ++i) microseconds = (microseconds << 8) | cache.ReadByte();
    bpmTimes100 = TempoFromMicroseconds(microseconds);
}

uint16_t PowerOfTwo(int n)
{
    // A negative n also gives 1, so the shift count below stays valid.
    if (n <= 0) return 1;
    if (n >= 16) return 0;
    return static_cast<uint16_t>(1u << n);
}
