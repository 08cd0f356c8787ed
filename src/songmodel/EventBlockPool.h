#pragma once

#include "songmodel/EventCell.h"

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

// References and addresses.
EventBlock* BlockFromRef(BlockRef ref);   // nullptr for 0
BlockRef RefOfBlock(const EventBlock* block);
EventBlock* BlockOfCell(const EventCell* cell);
int CellIndexInBlock(const EventCell* cell);
inline EventCell* FirstEventCell(EventBlock* block) { return &block->cells[kFirstEventCell]; }
inline BlockRef PreviousBlockRef(const EventBlock* block) { return CellBlockRef(&block->cells[0]); }
inline BlockRef NextBlockRef(const EventBlock* block) { return CellBlockRef(&block->cells[kLinkCell]); }
