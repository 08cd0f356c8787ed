/*
 * Drives the ring buffer through its edges on one thread: full, overfull, short of data and
 * wrapped. Reads and writes are all or nothing, returning 1 when the whole request is met and 0
 * when nothing moves, so the tests check counts and contents after a refusal too. The last test
 * covers the packed entries that the text ring carries.
 */
#include "engine/RingBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> Range(uint32_t from, int n)
{
    std::vector<uint32_t> v;
    for (int i = 0; i < n; ++i) v.push_back(from + static_cast<uint32_t>(i));
    return v;
}

TEST(RingBuffer, RefusesAWriteThatDoesNotFitAndKeepsItsContents)
{
    HLTCRingBuffer<uint32_t> ring;
    ASSERT_TRUE(ring.Allocate(100));
    const auto first = Range(0, 99);
    ASSERT_EQ(ring.Write(first.data(), 99), 1);
    const auto two = Range(500, 2);
    // 99 + 2 exceeds 100, so neither value is stored although one would fit.
    EXPECT_EQ(ring.Write(two.data(), 2), 0);
    EXPECT_EQ(ring.Count(), 99);
    std::vector<uint32_t> out(99);
    ASSERT_EQ(ring.Read(out.data(), 99), 1);
    EXPECT_EQ(out, first);
}

TEST(RingBuffer, AWriteEndingAtTheCapacityWrapsTheIndexToZero)
{
    HLTCRingBuffer<uint32_t> ring;
    ASSERT_TRUE(ring.Allocate(100));
    const auto all = Range(0, 100);
    ASSERT_EQ(ring.Write(all.data(), 100), 1);
    // Full and empty both leave the write index at 0 here; only the count tells them apart.
    EXPECT_EQ(ring.WriteIndex(), 0);
}

TEST(RingBuffer, ReadsNothingWhenAskedForMoreThanIsStoredOrThanItHolds)
{
    HLTCRingBuffer<uint64_t> ring;
    ASSERT_TRUE(ring.Allocate(100));
    const uint64_t one = 7;
    ASSERT_EQ(ring.Write(&one, 1), 1);
    // The zeros reveal a partial copy: out[0] would become 7.
    std::vector<uint64_t> out(101, 0);
    EXPECT_EQ(ring.Read(out.data(), 2), 0);
    EXPECT_EQ(ring.Read(out.data(), 101), 0);
    EXPECT_EQ(ring.Count(), 1);
    EXPECT_EQ(out[0], 0u);
}

TEST(RingBuffer, KeepsOrderAcrossTheWrapInBothDirections)
{
    HLTCRingBuffer<uint32_t> ring;
    ASSERT_TRUE(ring.Allocate(100));
    // Move both indices to 95 so that the next writes and reads split in two.
    const auto lead = Range(0, 95);
    std::vector<uint32_t> sink(95);
    ASSERT_EQ(ring.Write(lead.data(), 95), 1);
    ASSERT_EQ(ring.Read(sink.data(), 95), 1);
    const auto wrapped = Range(1000, 10);
    ASSERT_EQ(ring.Write(wrapped.data(), 10), 1);
    // Five values fill slots 95 to 99 and five go to 0 to 4.
    EXPECT_EQ(ring.WriteIndex(), 5);
    std::vector<uint32_t> out(10);
    ASSERT_EQ(ring.Read(out.data(), 10), 1);
    EXPECT_EQ(out, wrapped);
    EXPECT_EQ(ring.ReadIndex(), 5);
    EXPECT_EQ(ring.Count(), 0);
}

TEST(RingBuffer, TextStampsPackTickAndMilliseconds)
{
    // The high bit is set so that a sign extension or overlap would spoil the tick.
    const uint64_t entry = PackTextEventStamp(3456, 0xFFFFFFF0u);
    const TextEventStamp stamp = UnpackTextEventStamp(entry);
    EXPECT_EQ(stamp.tick, 3456u);
    EXPECT_EQ(stamp.stampMs, 0xFFFFFFF0u);
}

} // namespace
