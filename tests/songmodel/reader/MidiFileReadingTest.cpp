#include <gtest/gtest.h>

#include <vector>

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

// The reader's conversion of file ticks takes no division per event; it must
// give exactly the nearest integer to sum x 192 / division (a half up), for
// every division a header can hold, near every multiple and half-way point
// and at the largest sums a track can reach.
TEST(DeltaTimeScale, GivesTheRoundedQuotientForEveryDivision)
{
    uint64_t state = 12345;
    auto random = [&state] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    for (int32_t division = 1; division < 32768; ++division) {
        const DeltaTimeScale scale(division);
        const uint64_t d = static_cast<uint64_t>(division);
        std::vector<uint64_t> sums = {0, 1, d - 1, d, d + 1, (1ull << 48) / 192 - 1, (1ull << 48) / 192,
                                      (1ull << 48) / 192 + 1, 0xFFFFFFFFull * 3, 1ull << 50};
        for (int i = 0; i < 8; ++i) {
            const uint64_t multiple = (random() % ((1ull << 48) / 192 / d + 1)) * d;
            sums.push_back(multiple);
            sums.push_back(multiple + d - 1);
            sums.push_back(multiple + d / 2);
            sums.push_back(multiple + (d + 1) / 2);
            sums.push_back(random() % (1ull << 41));
        }
        for (uint64_t sum : sums) ASSERT_EQ(scale.StoreTicks(sum), (sum * 192 + d / 2) / d) << division << " " << sum;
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
