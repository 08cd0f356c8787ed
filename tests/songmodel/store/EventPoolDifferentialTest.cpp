// The block pool and its chains against a plain vector model: random writes,
// insertions, releases and single-block lists, with the pool's invariants
// checked after every step.

#include "songmodel/EventBlockPool.h"
#include "songmodel/EventChain.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs random edits on the block pool and on plain vectors side by side and compares the two after
// each step. Scenario makes every edit twice, once through the pool's functions and once in its
// ModelChain list. CheckPoolInvariants then looks at how blocks are linked and owned, and
// CheckChain reads each chain back event by event. Both checks expect that no chain is open, so an
// edit closes what it began before it returns to the test loop. The random numbers come from a
// seed, so a failing seed and step can be run again.
struct ModelEvent {
    int32_t tick = 0;
    uint8_t status = 0x90;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    uint8_t aux = 0;
    std::vector<uint8_t> payload;  // SysEx bytes from F0, or the text bytes
};

// `first` points into the pool and stays valid until the chain is released; insertions keep it,
// even those at the very start. `events` is the expected content in chain order.
struct ModelChain {
    EventCell* first = nullptr;
    std::vector<ModelEvent> events;
};

class PoolFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(AllocateFirstMemoryBlock(), 0); }
    void TearDown() override { FreeAllEventBlocks(); }
};

std::vector<BlockRef> FollowBlocks(EventBlock* start)
{
    std::vector<BlockRef> refs;
    // The loop ends when the last block's next reference, 0, resolves to null.
    for (EventBlock* b = start; b != nullptr; b = BlockFromRef(NextBlockRef(b))) refs.push_back(RefOfBlock(b));
    return refs;
}

// Every block lies in exactly one chain (a track, a list or the free chain),
// heads and links agree, and the free chain ends at the free tail.
void CheckPoolInvariants(const std::vector<ModelChain>& chains)
{
    const EventBlockPool& pool = gEventBlockPool;
    const BlockRef total = static_cast<BlockRef>(pool.batchCount) * kBatchBlocks;
    // References run from 1 to total and 0 means no block, hence the extra entry. An owner of 0
    // stands for a block not met yet.
    std::vector<int> owner(total + 1, 0);
    // An ASSERT in here leaves just this lambda, so the checks after it still run; the test loop
    // looks at HasFatalFailure afterwards.
    auto walk = [&](EventBlock* start, int id) {
        ASSERT_EQ(PreviousBlockRef(start), 0u) << "a chain's first block has no previous block";
        BlockRef previous = 0;
        for (BlockRef ref : FollowBlocks(start)) {
            ASSERT_GE(ref, 1u);
            ASSERT_LE(ref, total);
            ASSERT_EQ(owner[ref], 0) << "block " << ref << " is in two chains";
            owner[ref] = id;
            EventBlock* block = BlockFromRef(ref);
            ASSERT_EQ(block->cells[0].status, kStatusHead);
            ASSERT_EQ(block->cells[kLinkCell].status, kStatusLink);
            // `previous` is the block walked just before, so the forward link and the backward
            // reference must describe the same neighbours.
            ASSERT_EQ(PreviousBlockRef(block), previous) << "head and link disagree at block " << ref;
            previous = ref;
        }
    };
    // Chains are numbered from 1, because 0 is taken for unowned blocks; the free chain below gets
    // -1.
    for (size_t i = 0; i < chains.size(); ++i) walk(BlockOfCell(chains[i].first), static_cast<int>(i) + 1);
    walk(pool.chainStartBlock, -1);
    // With no chain open, the writing position rests on the first cell of the free chain, where
    // the next BeginEventChain will start.
    ASSERT_EQ(pool.currentBlock, pool.chainStartBlock);
    ASSERT_EQ(pool.writeCell, FirstEventCell(pool.chainStartBlock));
    ASSERT_EQ(FollowBlocks(pool.chainStartBlock).back(), RefOfBlock(pool.freeTailBlock));
    // Runs after all the walks: a block whose owner is still 0 can be reached neither from a chain
    // nor from the free chain.
    for (BlockRef ref = 1; ref <= total; ++ref) ASSERT_NE(owner[ref], 0) << "block " << ref << " is lost";
}

// Gives the text as ReadEventText shows it: the bytes 0x41 0x01 become "A?". A 0 needs no
// handling, since randomEvent draws text bytes from 1 to 255.
std::vector<uint8_t> StoredText(const std::vector<uint8_t>& text)
{
    std::vector<uint8_t> stored;
    for (uint8_t b : text) stored.push_back(b == 0x01 ? '?' : b);
    return stored;
}

// Walks the chain in step with the model, then backwards over the recorded cells, so both
// directions must agree on where events start.
void CheckChain(const ModelChain& chain)
{
    EventCell* cell = chain.first;
    std::vector<EventCell*> starts;
    for (const ModelEvent& e : chain.events) {
        ASSERT_TRUE(IsEventStart(cell)) << "missing event at " << starts.size();
        starts.push_back(cell);
        ASSERT_EQ(cell->tick, e.tick);
        ASSERT_EQ(cell->status, e.status);
        if (e.status == kStatusSysEx) {
            // The longest payload drawn is 72 bytes, so this limit never cuts one short.
            ASSERT_EQ(ReadSysExBytes(cell, 100000), e.payload);
        } else if (e.status == kStatusText) {
            ASSERT_EQ(cell->aux, e.aux);
            const std::string text = ReadEventText(cell);
            ASSERT_EQ(std::vector<uint8_t>(text.begin(), text.end()), StoredText(e.payload));
        } else {
            ASSERT_EQ(cell->data1, e.data1);
            ASSERT_EQ(cell->data2, e.data2);
        }
        cell = NextEvent(cell);
    }
    ASSERT_TRUE(IsEndCell(cell)) << "status " << int(cell->status) << " after " << chain.events.size() << " events";
    // FindChainEnd is asked separately and must arrive at the same cell as the event-by-event
    // walk.
    ASSERT_EQ(FindChainEnd(chain.first), cell);
    // Walking back meets the same events and then the chain's head.
    EventCell* back = cell;
    // Addresses are compared, not contents, so a step back that lands on a payload cell is caught.
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        back = PreviousEvent(back);
        ASSERT_EQ(back, *it);
    }
    // In an empty chain the end cell takes the first event's place, and the head lies directly
    // before it.
    ASSERT_TRUE(IsHeadCell(PreviousEvent(chain.events.empty() ? cell : starts.front())));
    ASSERT_EQ(LastEvent(chain.first), starts.empty() ? cell : starts.back());
}

class Scenario {
public:
    explicit Scenario(uint32_t seed) : mRandom(seed) {}

    // One event in ten is a SysEx, one in ten a text and the rest fit in a single cell, so
    // payloads land at varying places in the blocks.
    ModelEvent randomEvent()
    {
        ModelEvent e;
        e.tick = pick(0, 100000);
        const int kind = pick(0, 9);
        if (kind == 0) {
            e.status = kStatusSysEx;
            const int length = pick(0, 70);
            e.payload.push_back(0xF0);
            for (int i = 0; i < length; ++i) e.payload.push_back(static_cast<uint8_t>(pick(0, 0x7F)));
            e.payload.push_back(0xF7);
        } else if (kind == 1) {
            e.status = kStatusText;
            e.aux = static_cast<uint8_t>(1 << pick(0, 5));
            const int length = pick(0, 60);
            for (int i = 0; i < length; ++i) e.payload.push_back(static_cast<uint8_t>(pick(1, 255)));
        } else {
            // The result lies between 0x80 and 0x80 + 96 + 15 = 0xEF, so it cannot collide with
            // the statuses for SysEx, text, heads, links or ends.
            e.status = static_cast<uint8_t>(0x80 + 16 * pick(0, 6) + pick(0, 15));
            e.data1 = static_cast<uint8_t>(pick(0, 127));
            e.data2 = static_cast<uint8_t>(pick(0, 127));
        }
        return e;
    }

    // Returns the cell to write next, which may be in another block. Payload events go through the
    // Store calls, which fill as many cells as they need.
    static EventCell* WriteEvent(EventCell* cell, const ModelEvent& e)
    {
        cell->tick = e.tick;
        if (e.status == kStatusSysEx)
            return StoreEventBytes(e.payload.data(), static_cast<int>(e.payload.size()), cell, 0);
        if (e.status == kStatusText) {
            cell->status = kStatusText;
            cell->aux = e.aux;
            std::vector<char> text(e.payload.begin(), e.payload.end());
            // The closing 0 is counted in the length, so an empty text still stores one byte.
            text.push_back(0);
            return StoreEventText(text.data(), static_cast<int>(text.size()), cell, 1);
        }
        // A reused block may still hold old values, so each field of the cell is set.
        cell->aux = 0;
        cell->status = e.status;
        cell->data1 = e.data1;
        cell->data2 = e.data2;
        return NextEventCell(cell);
    }

    // Two times in three the length is one at a block edge, otherwise anything up to 200. It
    // counts events, so payloads make the chain longer in cells.
    int chainLength()
    {
        static const int kEdgeLengths[] = {0, 1, 31, 32, 33, 64, 65};
        return pick(0, 2) == 0 ? pick(0, 200) : kEdgeLengths[pick(0, 6)];
    }

    // Writes a chain; in the middle, other chains may be edited while it is open.
    void writeChain(bool editWhileOpen)
    {
        ModelChain chain;
        chain.first = BeginEventChain();
        EventCell* cell = chain.first;
        const int length = chainLength();
        // The edit may come before any event or after the last one. Without an edit, -1 matches
        // neither an index nor the length.
        const int editAt = editWhileOpen ? pick(0, length) : -1;
        for (int i = 0; i < length; ++i) {
            if (i == editAt) editOthers();
            chain.events.push_back(randomEvent());
            cell = WriteEvent(cell, chain.events.back());
        }
        // The loop never reaches i == length, so an edit after the last event, just before the
        // chain is closed, is made here.
        if (editAt == length) editOthers();
        EndEventChain(cell);
        // The chain joins the list once it is closed, so editOthers cannot pick the open chain to
        // insert into or release.
        mChains.push_back(std::move(chain));
    }

    // Writes until the open chain sits in the pool's last free block, edits
    // other chains there (the free tail is then the open chain's own block),
    // and writes on.
    void writeChainIntoFreeTail()
    {
        ModelChain chain;
        chain.first = BeginEventChain();
        EventCell* cell = chain.first;
        while (gEventBlockPool.currentBlock != gEventBlockPool.freeTailBlock) {
            chain.events.push_back(randomEvent());
            cell = WriteEvent(cell, chain.events.back());
        }
        editOthers();
        // Up to 40 more events exceed the 32 cells of a block, so the chain often has to move on
        // from the block that was the free tail.
        for (int i = pick(0, 40); i > 0; --i) {
            chain.events.push_back(randomEvent());
            cell = WriteEvent(cell, chain.events.back());
        }
        EndEventChain(cell);
        mChains.push_back(std::move(chain));
    }

    // Insertions and releases do nothing while there is no closed chain; takeList works even then.
    void editOthers()
    {
        for (int n = pick(1, 3); n > 0; --n) {
            switch (pick(0, 2)) {
            case 0: insert(); break;
            case 1: takeList(); break;
            default: release(); break;
            }
        }
    }

    // Only single-cell events are inserted, as the editors do.
    void insert()
    {
        if (mChains.empty()) return;
        ModelChain& chain = mChains[pick(0, static_cast<int>(mChains.size()) - 1)];
        // The upper end is included: at == size walks to the end cell, and the insertion there
        // appends.
        const int at = pick(0, static_cast<int>(chain.events.size()));
        EventCell* cell = chain.first;
        for (int i = 0; i < at; ++i) cell = NextEvent(cell);
        ModelEvent e;
        e.tick = pick(0, 100000);
        e.status = static_cast<uint8_t>(0xB0 + pick(0, 15));
        e.data1 = static_cast<uint8_t>(pick(0, 127));
        e.data2 = static_cast<uint8_t>(pick(0, 127));
        // After this call `cell` is the gap for the new event and the old content follows it,
        // which matches inserting at the same index in the vector.
        InsertEventCell(cell);
        cell->tick = e.tick;
        cell->aux = 0;
        cell->status = e.status;
        cell->data1 = e.data1;
        cell->data2 = e.data2;
        chain.events.insert(chain.events.begin() + at, e);
    }

    void takeList()
    {
        EventBlock* block = TakeEventBlock();
        ModelChain list;
        list.first = FirstEventCell(block);
        ModelEvent e;
        e.tick = 3072;
        e.status = 0xF2;
        e.data1 = 4;
        e.data2 = 4;
        WriteEvent(list.first, e);
        // The end cell is written by hand, because EndEventChain closes the chain the pool is
        // writing, and that may be another one still open.
        list.first[1] = EventCell{0, 0, kStatusEnd, 0, 0};
        list.events.push_back(e);
        mChains.push_back(std::move(list));
    }

    void release()
    {
        if (mChains.empty()) return;
        const int index = pick(0, static_cast<int>(mChains.size()) - 1);
        ReleaseEventChain(mChains[index].first);
        // ReleaseEventChain clears the caller's pointer, so this is checked before the entry is
        // erased.
        EXPECT_EQ(mChains[index].first, nullptr);
        mChains.erase(mChains.begin() + index);
    }

    void step()
    {
        // The default repeats case 1, so a plain write comes up two times in seven.
        switch (pick(0, 6)) {
        case 0: writeChainIntoFreeTail(); break;
        case 1: writeChain(false); break;
        case 2: writeChain(true); break;
        case 3: insert(); break;
        case 4: takeList(); break;
        case 5: release(); break;
        default: writeChain(false); break;
        }
    }

    const std::vector<ModelChain>& chains() const { return mChains; }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mRandom); }

    std::mt19937 mRandom;
    std::vector<ModelChain> mChains;
};

TEST_F(PoolFixture, RandomEditsMatchTheVectorModelAndKeepThePoolWhole)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Scenario scenario(seed);
        for (int step = 0; step < 120; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            scenario.step();
            CheckPoolInvariants(scenario.chains());
            // An ASSERT in a helper returns from that helper alone; without this test the loop
            // would go on with a broken pool.
            if (HasFatalFailure()) return;
            for (const ModelChain& chain : scenario.chains()) {
                CheckChain(chain);
                if (HasFatalFailure()) return;
            }
        }
        while (!scenario.chains().empty()) scenario.release();
        // With every chain released, all blocks must be back in the free chain.
        CheckPoolInvariants(scenario.chains());
        FreeAllEventBlocks();
        // Gives the next seed a fresh pool, and after the last seed leaves one for TearDown to
        // free.
        ASSERT_EQ(AllocateFirstMemoryBlock(), 0);
    }
}

}  // namespace
