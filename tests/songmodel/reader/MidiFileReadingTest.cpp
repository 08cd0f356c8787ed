#include <gtest/gtest.h>

#include "TempDir.h"
#include "songmodel/MidiFileReading.h"
#include "songmodel/RWCache.h"

namespace {

TEST(ReadTempoBPM, RoundsToTheNearestHundredthAndHoldsTheRange)
{
    TempDir dir;
    struct {
        uint32_t microseconds;
        int32_t bpmTimes100;
    } cases[] = {
        {500000, 12000},   {6000000, 1000},  // 10 BPM
        {0, 99999},                          // no division by zero
        {256000, 23437},                     // 23437.5: an exact half goes down
        {500001, 12000},                     // 11999.976 goes up
        {60001, 99998},    {60000, 99999},  {1, 99999},
        {0xFFFFFF, 358},  // the slowest three bytes can say
    };
    for (const auto& c : cases) {
        smf::Bytes bytes;
        smf::AppendBigEndian(bytes, c.microseconds, 3);
        CRWCache cache(0);
        ASSERT_TRUE(cache.Open(dir.Write("t", bytes).c_str()));
        int32_t tempo = -1;
        ReadTempoBPM(cache, tempo);
        EXPECT_EQ(tempo, c.bpmTimes100) << c.microseconds;
        EXPECT_EQ(cache.Tell(), 3);
    }
}

TEST(PowerOfTwo, IsSixteenBitsWideAndNeverShiftsTooFar)
{
    for (auto [n, value] : {std::pair{0, 1}, {1, 2}, {5, 32}, {15, 32768}, {16, 0}, {31, 0}, {32, 0}, {255, 0}})
        EXPECT_EQ(PowerOfTwo(n), value) << n;
}

TEST(ReadVariableLength, ReadsAtMostFiveBytes)
{
    TempDir dir;
    struct {
        smf::Bytes bytes;
        uint32_t value;
        int used;
    } cases[] = {
        {{0x00}, 0, 1},
        {{0x81, 0x00}, 128, 2},
        {{0xFF, 0xFF, 0xFF, 0x7F}, 0x0FFFFFFF, 4},
        {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 0, 5},
    };
    for (const auto& c : cases) {
        CRWCache cache(0);
        ASSERT_TRUE(cache.Open(dir.Write("v", c.bytes).c_str()));
        uint32_t value = 1;
        EXPECT_EQ(ReadVariableLength(cache, value), c.used);
        EXPECT_EQ(value, c.value);
    }
}

}  // namespace
