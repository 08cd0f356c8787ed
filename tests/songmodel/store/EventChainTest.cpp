// Writing, walking and payloads of single chains at the block edges.

#include "songmodel/EventBlockPool.h"
#include "songmodel/EventChain.h"
#include "songmodel/MyException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises chains of event cells where they cross from one 32-event block into the next: writing,
// inserting, walking both ways and reading payloads back. A ChainTest starts with one allocated
// batch and frees it at the end, so cells live no longer than their test. Chains are written in a
// fixed order: BeginEventChain gives the first cell, the test fills it, NextEventCell or a Store
// call returns the cell to fill next, and EndEventChain closes the chain there. These calls share
// one global pool, so a chain is closed or abandoned before the next begins.
class ChainTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(AllocateFirstMemoryBlock(), 0); }
    void TearDown() override
    {
        // The limit outlives a test, and one test lowers it to 1; restoring it here also covers a
        // test that stops early.
        SetEventBlockBatchLimit(kMaxBatches);
        FreeAllEventBlocks();
    }

    // A chain of `count` controller events at ticks 0, 1, 2, ...
    static EventCell* WriteControllers(int count)
    {
        // With a count of 0 this first cell becomes the end cell, so the caller still gets a chain
        // it can walk.
        EventCell* first = BeginEventChain();
        EventCell* cell = first;
        for (int i = 0; i < count; ++i) {
            *cell = EventCell{i, 0, 0xB0, 7, static_cast<uint8_t>(i & 0x7F)};
            // The next cell may lie in another block, so stepping with cell + 1 would run into the
            // link cell.
            cell = NextEventCell(cell);
        }
        EndEventChain(cell);
        return first;
    }
};

TEST_F(ChainTest, TheThirtyThirdEventMovesIntoTheNextBlock)
{
    // Ticks 0 to 31 fill cells 1 to 32 of the first block; tick 32 is the one that has to cross.
    EventCell* first = WriteControllers(33);
    EventBlock* firstBlock = BlockOfCell(first);
    EventCell* cell = first;
    for (int i = 0; i < 32; ++i) cell = NextEvent(cell);
    EXPECT_EQ(cell->tick, 32);
    EXPECT_NE(BlockOfCell(cell), firstBlock);
    EXPECT_EQ(CellIndexInBlock(cell), kFirstEventCell);
    // The link back is a block reference, not a pointer, so it is compared with the first block's
    // reference.
    EXPECT_EQ(PreviousBlockRef(BlockOfCell(cell)), RefOfBlock(firstBlock));
}

TEST_F(ChainTest, WritingPastTheLastFreeBlockAddsABatch)
{
    EXPECT_EQ(gEventBlockPool.batchCount, 1);
    // 32 * kBatchBlocks events fill every event cell of one batch; the five beyond that need a
    // second.
    EventCell* first = WriteControllers(32 * kBatchBlocks + 5);
    EXPECT_EQ(gEventBlockPool.batchCount, 2);
    EXPECT_EQ(LastEvent(first)->tick, 32 * kBatchBlocks + 4);
}

TEST_F(ChainTest, InsertingWithTheEndInTheLastCellAppendsTheFreeTailBlock)
{
    EventCell* first = WriteControllers(31);  // the end cell is cell 32
    EventCell* end = FindChainEnd(first);
    ASSERT_EQ(CellIndexInBlock(end), kLastEventCell);
    // Read before the insertion, which takes this block for the chain and makes another one the
    // tail.
    EventBlock* freeTail = gEventBlockPool.freeTailBlock;

    // Insertion shifts the later cells up by one and leaves the gap at the same address, so
    // `first` still starts the chain. Ticks 0 to 30 move to cells 2 to 32, and the end cell is
    // pushed into a new block.
    InsertEventCell(first);
    *first = EventCell{-1, 0, 0x90, 60, 100};

    EventCell* newEnd = FindChainEnd(first);
    EXPECT_EQ(BlockOfCell(newEnd), freeTail);
    EXPECT_EQ(CellIndexInBlock(newEnd), kFirstEventCell);
    EXPECT_NE(gEventBlockPool.freeTailBlock, freeTail);
    // A reference of 0 means no next block, which is what marks the end of the free chain.
    EXPECT_EQ(NextBlockRef(gEventBlockPool.freeTailBlock), 0u);
    std::vector<int> ticks;
    for (EventCell* c = first; !IsEndCell(c); c = NextEvent(c)) ticks.push_back(c->tick);
    ASSERT_EQ(ticks.size(), 32u);
    EXPECT_EQ(ticks.front(), -1);
    EXPECT_EQ(ticks.back(), 30);
}

TEST_F(ChainTest, EmptyChainsAndChainStartsWalkToTheirEdges)
{
    EventCell* empty = WriteControllers(0);
    // An empty chain has no last event, so the answer is its end cell; callers have to test for
    // that before using it as an event.
    EXPECT_EQ(LastEvent(empty), empty);
    EXPECT_TRUE(IsEndCell(empty));
    EventCell* first = WriteControllers(3);
    // Walking back from the first event gives the block's head cell rather than null, and that is
    // where a backward walk stops.
    EXPECT_TRUE(IsHeadCell(PreviousEvent(first)));
    EXPECT_EQ(LastEvent(first)->tick, 2);
    EXPECT_EQ(PreviousCell(first), &BlockOfCell(first)->cells[0]);
}

TEST_F(ChainTest, BlockSkippingNeverLandsInsideAPayload)
{
    // 31 events, then a SysEx whose bytes run on into the second block.
    EventCell* first = BeginEventChain();
    EventCell* cell = first;
    // These fill cells 1 to 31, so the SysEx starts in cell 32 and its remaining bytes go to the
    // second block.
    for (int i = 0; i < 31; ++i) {
        *cell = EventCell{i, 0, 0x90, 60, 1};
        cell = NextEventCell(cell);
    }
    std::vector<uint8_t> sysex{0xF0};
    for (int i = 0; i < 20; ++i) sysex.push_back(static_cast<uint8_t>(i));
    sysex.push_back(0xF7);
    // StoreEventBytes is not given the tick, so it is set on the cell first.
    cell->tick = 31;
    cell = StoreEventBytes(sysex.data(), static_cast<int>(sysex.size()), cell, 0);
    EndEventChain(cell);

    // The second block opens with SysEx bytes, not with an event, so the skip answers with the
    // shared sentinel instead of a payload cell.
    EXPECT_TRUE(IsEndSentinel(NextBlockFirstEvent(first)));
    EXPECT_EQ(gEndSentinelCell.status, kStatusEnd);
    EventCell* sysexCell = &BlockOfCell(first)->cells[kLastEventCell];
    // The limit of 1000 is well above the 22 stored bytes, so nothing is cut off.
    EXPECT_EQ(ReadSysExBytes(sysexCell, 1000), sysex);
    EXPECT_EQ(LastEvent(first), sysexCell);
    EXPECT_EQ(FindChainEnd(first), NextEvent(sysexCell));
}

// A text keeps every byte the file gave it for a save; what is shown of it
// ends at a 0 and shows a control byte 0x01 as "?".
TEST_F(ChainTest, TextsReadBackAsStored)
{
    // `text` is what goes into the chain and what ReadEventTextBytes must return; `shown` is what
    // ReadEventText makes of it.
    struct Case {
        std::string text;
        std::string shown;
    };
    // The two texts with a 0 inside are built with an explicit length, as a plain literal would
    // lose what follows the 0: "in\0side" stores 7 bytes and shows 2.
    const Case cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9 \xFF\x80", "\xC3\xA9t\xC3\xA9 \xFF\x80"},   // high bytes round-trip
        {"a\x01" "b", "a?b"},
        {"\x02\x01\x81", "\x02?\x81"},
        {std::string("ends\0", 5), "ends"},
        {std::string("in\0side", 7), "in"},
        {std::string(70, 'x') + "\xE2\x82\xAC", std::string(70, 'x') + "\xE2\x82\xAC"},  // across cells
        {"", ""},
    };
    for (const Case& c : cases) {
        EventCell* first = BeginEventChain();
        first->tick = 5;
        first->status = kStatusText;
        first->aux = kTextKindLyric;
        EventCell* after = StoreEventText(c.text.data(), static_cast<int>(c.text.size()), first, 1);
        EndEventChain(after);
        EXPECT_EQ(ReadEventText(first), c.shown) << c.text;
        EXPECT_EQ(ReadEventTextBytes(first), c.text) << c.text;
        // Even the empty text takes up its own cell, and the walk then reaches the end cell behind
        // it.
        EXPECT_TRUE(IsEndCell(NextEvent(first))) << c.text;
    }
    // The text ends where its 0 is, and the next event follows it.
    EventCell* first = BeginEventChain();
    first->status = kStatusText;
    EventCell* after = StoreEventText("abc", 3, first, 1);
    *after = EventCell{9, 0, 0x90, 1, 2};
    EndEventChain(NextEventCell(after));
    EXPECT_EQ(ReadEventText(first), "abc");
    EXPECT_EQ(NextEvent(first)->tick, 9);
}

TEST_F(ChainTest, DamagedSysExBytesCannotPassForEventsOrLinks)
{
    // Bytes 0x90 and 0xFD at every offset: whichever lands on a continuation
    // cell's status byte must not start an event or fake a link.
    std::vector<uint8_t> sysex{0xF0, 0x41};
    // Even positions get 0xFD and odd ones 0x90, which makes 43 bytes with the opening two and the
    // closing 0xF7.
    for (int i = 0; i < 40; ++i) sysex.push_back(i % 2 ? 0x90 : 0xFD);
    sysex.push_back(0xF7);
    EventCell* first = BeginEventChain();
    EventCell* after = StoreEventBytes(sysex.data(), static_cast<int>(sysex.size()), first, 0);
    *after = EventCell{77, 0, 0x80, 60, 0};
    EndEventChain(NextEventCell(after));
    EXPECT_EQ(NextEvent(first), after);
    // The backward walk has to step over the same continuation cells without taking one for an
    // event.
    EXPECT_EQ(PreviousEvent(after), first);
    const std::vector<uint8_t> read = ReadSysExBytes(first, 1000);
    // Size, first and last byte are compared here, not the high bytes in between.
    ASSERT_EQ(read.size(), sysex.size());
    EXPECT_EQ(read.front(), 0xF0);
    EXPECT_EQ(read.back(), 0xF7);
}

TEST_F(ChainTest, SequencerSpecificBytesAndSysExLimits)
{
    const uint8_t meta[] = {0xF5, 0x7F, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EventCell* first = BeginEventChain();
    EventCell* after = StoreEventBytes(meta, sizeof meta, first, 0);
    EndEventChain(after);
    // The reader takes no length, so it must find all 13 bytes from the chain itself.
    EXPECT_EQ(ReadSequencerSpecificBytes(first), std::vector<uint8_t>(meta, meta + sizeof meta));

    const uint8_t sysex[] = {0xF0, 1, 2, 3, 0xF7};
    first = BeginEventChain();
    EndEventChain(StoreEventBytes(sysex, sizeof sysex, first, 0));
    // A limit of 3 returns the first three of five bytes, without the closing 0xF7.
    EXPECT_EQ(ReadSysExBytes(first, 3), std::vector<uint8_t>(sysex, sysex + 3));
    uint8_t buffer[8] = {};
    // The buffer form returns the number of bytes copied, 5 here, not the capacity of 8.
    EXPECT_EQ(ReadSysExBytes(first, buffer, 8), 5);
    EXPECT_EQ(buffer[4], 0xF7);
}

TEST_F(ChainTest, FindNoteOffPairsNestedNotes)
{
    EventCell* first = BeginEventChain();
    EventCell* cell = first;
    const EventCell events[] = {
        {0, 0, 0x90, 60, 100},  // first on
        {1, 0, 0x90, 60, 90},   // nested on
        {2, 0, 0x91, 60, 0},    // other channel: ignored
        {3, 0, 0x80, 60, 0},    // closes the nested note
        {4, 0, 0x90, 61, 0},    // other note: ignored
        {5, 0, 0x90, 60, 0},    // closes the first
    };
    for (const EventCell& e : events) {
        *cell = e;
        cell = NextEventCell(cell);
    }
    EndEventChain(cell);
    // The nested note-on at tick 1 raises the number of open notes to two, so the off at tick 3 is
    // used up by it and the search goes on to tick 5. There a note-on with velocity 0 counts as an
    // off.
    EventCell* off = FindNoteOff(first);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->tick, 5);
    EXPECT_EQ(FindNoteOff(NextEvent(first))->tick, 3);
    // An end cell is no note, so there is nothing to pair and the answer is null.
    EXPECT_EQ(FindNoteOff(FindChainEnd(first)), nullptr);
    EXPECT_EQ(FindNoteOff(NextEvent(NextEvent(first))), nullptr);  // never closed
}

TEST_F(ChainTest, RunningOutOfBatchesThrowsAndLeavesThePoolUsable)
{
    // SetUp has already allocated one batch, so a limit of 1 refuses the next.
    SetEventBlockBatchLimit(1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(AllocateMemoryForNewBlock(gEventBlockPool.freeTailBlock), 0);
    EventCell* cell = BeginEventChain();
    int written = 0;
    try {
        // `written` goes up after NextEventCell has returned. The event in the very last cell is
        // stored but not counted, because the throw skips the increment.
        for (;; ++written) {
            *cell = EventCell{written, 0, 0x90, 60, 1};
            cell = NextEventCell(cell);
        }
    } catch (const MyFatalErrorException& e) {
        EXPECT_EQ(e.errorCode(), 1);
    }
    EXPECT_EQ(written, 32 * kBatchBlocks - 1);  // the last cell of the last block could not be followed
    EXPECT_THROW(TakeEventBlock(), MyFatalErrorException);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("AllocateMemoryForNewBlock throwed an exception"), std::string::npos);

    // A reader gives the half-written track up; the pool then serves again.
    AbandonEventChain();
    // With the limit raised again a new batch would be allowed, so the batch count of 1 below
    // shows that the old blocks were reused.
    SetEventBlockBatchLimit(kMaxBatches);
    EventCell* first = WriteControllers(40);
    EXPECT_EQ(LastEvent(first)->tick, 39);
    EXPECT_EQ(gEventBlockPool.batchCount, 1);  // the abandoned blocks serve again
}

TEST(EventCellValues, TempoPacksAndClampTestsTheHighBoundFirst)
{
    // 25599 and 25600 (0x63FF and 0x6400) sit on either side of a carry out of the low byte, and
    // 99999 does not fit in 16 bits, so two bytes alone could not hold it.
    for (int32_t tempo : {100, 12000, 25599, 25600, 65535, 99999}) {
        EventCell cell{};
        PackTempo(&cell, tempo);
        EXPECT_EQ(UnpackTempo(&cell), tempo);
    }
    // The arguments are value, low bound, high bound.
    EXPECT_EQ(Clamp(5, 0, 3), 3);
    EXPECT_EQ(Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Clamp(5, 10, 3), 3);  // inverted range: the high bound wins
}

}  // namespace
