// The block-skipping seeks against a linear scan, on chains whose blocks
// start with repeated ticks, payload continuations and end cells.

#include "songmodel/EventBlockPool.h"
#include "songmodel/EventChain.h"
#include "songmodel/EventSeek.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Compares the seeks that skip whole blocks with a plain scan over every event. WriteChain builds
// a chain and notes the address of each event start and of the end cell; the tests ask the seeks
// for a tick and expect exactly the address the scan finds. Addresses matter because several
// events may share a tick, and the two seeks answer from opposite ends of such a run.
class SeekTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(AllocateFirstMemoryBlock(), 0); }
    void TearDown() override { FreeAllEventBlocks(); }
};

// The pointers refer to pool cells and hold until TearDown frees the blocks. With no events,
// `first` and `end` are the same cell.
struct WrittenChain {
    EventCell* first;
    EventCell* end;
    std::vector<EventCell*> events;  // event starts in order
};

// Ascending ticks with runs of equal ticks; with payloads some events span
// cells, so some blocks begin inside a SysEx.
WrittenChain WriteChain(std::mt19937& random, int count, bool payloads)
{
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    WrittenChain chain{BeginEventChain(), nullptr, {}};
    EventCell* cell = chain.first;
    int32_t tick = 3072;
    for (int i = 0; i < count; ++i) {
        // The tick moves on for one event in three, so runs of about three equal ticks are usual
        // and some cross a block edge.
        if (pick(0, 2) == 0) tick += pick(1, 50);
        // Noted before the write, as `cell` moves on past the event and its payload.
        chain.events.push_back(cell);
        if (payloads && pick(0, 4) == 0) {
            std::vector<uint8_t> sysex(static_cast<size_t>(pick(3, 30)), 0x11);
            sysex.front() = 0xF0;
            sysex.back() = 0xF7;
            cell->tick = tick;
            cell = StoreEventBytes(sysex.data(), static_cast<int>(sysex.size()), cell, 0);
        } else {
            *cell = EventCell{tick, 0, 0xB0, 1, 2};
            cell = NextEventCell(cell);
        }
    }
    chain.end = cell;
    EndEventChain(cell);
    return chain;
}

TEST_F(SeekTest, SeeksAgreeWithALinearScanAcrossBlockEdges)
{
    std::mt19937 random(7);
    for (int count : {0, 1, 31, 32, 33, 64, 65, 200}) {
        for (bool payloads : {false, true}) {
            const WrittenChain chain = WriteChain(random, count, payloads);
            ASSERT_EQ(FindChainEnd(chain.first), chain.end);
            const int32_t last = count ? chain.events.back()->tick : 3072;
            // Starts below the first possible tick, 3072, and ends past the last event, so both
            // no-match answers are covered.
            for (int32_t target = 3000; target <= last + 2; ++target) {
                // Stays the end cell when no event is late enough.
                EventCell* expectedAfter = chain.end;
                for (EventCell* e : chain.events)
                    if (e->tick >= target) {
                        expectedAfter = e;
                        break;
                    }
                ASSERT_EQ(FindEventAtOrAfter(chain.first, target), expectedAfter)
                    << "count " << count << " payloads " << payloads << " target " << target;
                if (payloads) continue;  // the other seek serves single-cell lists
                // If every event lies after the target, the first one is the answer, not null; an
                // empty chain gives its end cell.
                EventCell* expectedBefore = count ? chain.events.front() : chain.end;
                // There is no break, so the last of several equal ticks wins: with 5, 5, 7 and
                // target 6 it is the second 5.
                for (EventCell* e : chain.events)
                    if (e->tick <= target) expectedBefore = e;
                ASSERT_EQ(FindLastEventAtOrBefore(chain.first, target), expectedBefore)
                    << "count " << count << " target " << target;
            }
        }
    }
}

TEST_F(SeekTest, EqualTicksStraddlingABlockEdgeAreFoundFromTheFirst)
{
    // Ticks 0..29, then tick 100 in cells 31, 32 and the next block's cell 1.
    EventCell* first = BeginEventChain();
    EventCell* cell = first;
    std::vector<EventCell*> cells;
    for (int i = 0; i < 33; ++i) {
        *cell = EventCell{i < 30 ? i : 100, 0, 0x90, static_cast<uint8_t>(i), 1};
        cells.push_back(cell);
        cell = NextEventCell(cell);
    }
    EndEventChain(cell);
    // The second block also begins with tick 100. A seek that jumped to it would miss the two
    // equal events at the end of the first block.
    EXPECT_EQ(FindEventAtOrAfter(first, 100), cells[30]);
    EXPECT_EQ(FindEventAtOrAfter(first, 101), cell);
    // The same run seen from the other side: here the answer is its last event, in the second
    // block.
    EXPECT_EQ(FindLastEventAtOrBefore(first, 100), cells[32]);
    EXPECT_EQ(FindLastEventAtOrBefore(first, 99), cells[29]);
    EXPECT_EQ(FindLastEventAtOrBefore(first, -5), first);  // before the first cell: the first cell
}

}  // namespace
