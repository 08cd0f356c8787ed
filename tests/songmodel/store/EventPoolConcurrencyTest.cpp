// A reader walking a closed chain while the main thread grows the pool by
// whole batches: the reader must always resolve links to the blocks they name.

#include "songmodel/EventBlockPool.h"
#include "songmodel/EventChain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(EventPoolConcurrency, WalkingAClosedChainIsSafeWhileBatchesAreAdded)
{
    ASSERT_EQ(AllocateFirstMemoryBlock(), 0);
    EventCell* first = BeginEventChain();
    EventCell* cell = first;
    constexpr int kEvents = 5000;  // spans a second batch already
    for (int i = 0; i < kEvents; ++i) {
        *cell = EventCell{i, 0, 0x90, 60, 1};
        cell = NextEventCell(cell);
    }
    EndEventChain(cell);

    std::atomic<bool> stop{false};
    std::atomic<int> walks{0};
    std::atomic<bool> wrong{false};
    std::thread walker([&] {
        while (!stop.load(std::memory_order_acquire)) {
            int count = 0;
            for (EventCell* c = first; !IsEndCell(c); c = NextEvent(c)) {
                if (c->tick != count) wrong = true;
                ++count;
            }
            if (count != kEvents) wrong = true;
            walks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // Other chains written meanwhile need a dozen more batches.
    for (int chain = 0; chain < 12; ++chain) {
        EventCell* c = BeginEventChain();
        for (int i = 0; i < 32 * kBatchBlocks; ++i) {
            *c = EventCell{i, 0, 0xB0, 7, 1};
            c = NextEventCell(c);
        }
        EndEventChain(c);
    }
    while (walks.load(std::memory_order_relaxed) < 3) std::this_thread::yield();
    stop.store(true, std::memory_order_release);
    walker.join();
    EXPECT_FALSE(wrong);
    EXPECT_GE(gEventBlockPool.batchCount, 13);
    FreeAllEventBlocks();
}

}  // namespace
