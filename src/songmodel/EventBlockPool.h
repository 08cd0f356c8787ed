#pragma once

#include "songmodel/EventCell.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// The one allocator of song events. Blocks come in batches of 256; every block
// that belongs to no chain is on one doubly linked free chain. New chains are
// written at its head, given-back chains are appended at its tail, and single
// blocks (conductor lists, an insertion's extra block) are taken from the tail.
//
// All of it belongs to the main thread. The sequencer only walks closed chains
// and resolves block references through the batch table, whose entries never
// move once published, so a batch added while it walks is harmless.

inline constexpr int kBatchBlocks = 256;
inline constexpr int kMaxBatches = 16384;  // 4M blocks, about 1.1 GB of cells

// The pool's cursors. Invariant: the free chain runs from chainStartBlock
// through currentBlock to freeTailBlock; while a chain is being written the
// blocks from chainStartBlock to currentBlock hold it.
struct EventBlockPool {
    EventBlock* currentBlock = nullptr;
    EventBlock* chainStartBlock = nullptr;
    EventBlock* freeTailBlock = nullptr;
    EventCell* writeCell = nullptr;
    int batchCount = 0;
};
extern EventBlockPool gEventBlockPool;

// Life cycle.
int AllocateFirstMemoryBlock();                       // 0 success, 1 failure
int AllocateMemoryForNewBlock(EventBlock* current);   // 1 success, 0 failure
void FreeAllEventBlocks();
void DestroyEventBlockBatches();
// At most this many batches are allocated (kMaxBatches unless lowered), so
// tests can run the pool out of memory.
void SetEventBlockBatchLimit(int batches);

// Writing. Every path that needs a new batch throws MyFatalErrorException when
// memory runs out.
EventCell* BeginEventChain();
// The cell after `cell` in the open chain, cleared; a new block (or batch)
// when `cell` was its block's last. The step to a cell that is no link is
// inline: the reader takes it once per stored event.
EventCell* NextEventCellAtLink(EventCell* cell);
inline EventCell* NextEventCell(EventCell* cell)
{
    EventCell* next = cell + 1;
    if (IsLinkCell(next)) return NextEventCellAtLink(cell);
    *next = EventCell{};
    return next;
}
void EndEventChain(EventCell* cell);
void CloseEventChain();
void AbandonEventChain();
EventBlock* TakeEventBlock();
void ReleaseEventChain(EventCell*& first);
void InsertEventCell(EventCell* cell);

// References and addresses, inline: every walk across a block boundary and
// every move of cells asks for them.
//
// A batch is aligned to a power of two larger than itself, so the block of any
// cell is found from its address alone, and it knows its own place in the
// batch table, so the reference of any block is found in O(1) too.
struct EventBlockBatch {
    uint32_t index;
    uint32_t reserved;
    EventBlock blocks[kBatchBlocks];
};
inline constexpr std::size_t kBatchAlignment = std::size_t{1} << 17;
// Fixed table: an entry, once published, never moves, so the sequencer can
// resolve references while the main thread adds a batch.
extern std::atomic<EventBlockBatch*> gEventBlockBatchTable[kMaxBatches];

inline EventBlockBatch* BatchOfAddress(const void* p)
{
    return reinterpret_cast<EventBlockBatch*>(reinterpret_cast<uintptr_t>(p) & ~(uintptr_t{kBatchAlignment} - 1));
}
inline EventBlock* BlockFromRef(BlockRef ref)   // nullptr for 0
{
    if (ref == 0) return nullptr;
    const uint32_t n = ref - 1;
    EventBlockBatch* batch = gEventBlockBatchTable[n / kBatchBlocks].load(std::memory_order_acquire);
    return &batch->blocks[n % kBatchBlocks];
}
BlockRef RefOfBlock(const EventBlock* block);
inline EventBlock* BlockOfCell(const EventCell* cell)
{
    EventBlockBatch* batch = BatchOfAddress(cell);
    const auto offset = reinterpret_cast<const char*>(cell) - reinterpret_cast<const char*>(batch->blocks);
    return &batch->blocks[offset / static_cast<std::ptrdiff_t>(sizeof(EventBlock))];
}
inline int CellIndexInBlock(const EventCell* cell) { return static_cast<int>(cell - BlockOfCell(cell)->cells); }
inline EventCell* FirstEventCell(EventBlock* block) { return &block->cells[kFirstEventCell]; }
inline BlockRef PreviousBlockRef(const EventBlock* block) { return CellBlockRef(&block->cells[0]); }
inline BlockRef NextBlockRef(const EventBlock* block) { return CellBlockRef(&block->cells[kLinkCell]); }
