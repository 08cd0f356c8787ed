/*
 * Hands out song event blocks from one doubly linked free chain and takes them back. A writer
 * begins at the chain's head, steps from cell to cell and ends the chain, which cuts its blocks
 * off and leaves the next free block as the new start. Single blocks come off the tail, and
 * released chains are joined on there, so the two ends do not disturb each other while a free
 * block lies between them. AllocateFirstMemoryBlock must succeed before anything else is called.
 */
#include "songmodel/EventBlockPool.h"

#include "songmodel/EventChain.h"
#include "songmodel/MyException.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// BatchOfAddress masks the low address bits, which finds the batch only if it fits in one aligned
// span: 8 + 256 * 272 = 69640 bytes against 131072.
static_assert(sizeof(EventBlockBatch) <= kBatchAlignment);

int gBatchLimit = kMaxBatches;

[[noreturn]] void ThrowOutOfMemory() { throw MyFatalErrorException(1); }

// Allocates a batch and links its first block after `after` (none for the
// first batch). Its last block becomes the free tail.
bool AddBatch(EventBlock* after, const char* caller)
{
    EventBlockPool& pool = gEventBlockPool;
    if (pool.batchCount >= gBatchLimit) {
        std::printf("%s throwed an exception %s\n", caller, "batch limit reached");
        return false;
    }
    void* memory = nullptr;
    if (posix_memalign(&memory, kBatchAlignment, sizeof(EventBlockBatch)) != 0 || memory == nullptr)
        return false;
    std::memset(memory, 0, sizeof(EventBlockBatch));
    auto* batch = static_cast<EventBlockBatch*>(memory);
    batch->index = static_cast<uint32_t>(pool.batchCount);
    // References start at 1 because 0 means no block. Batch 2 gets 513 to 768, and
    // BlockFromRef(513) gives 512 / 256 = batch 2, block 0.
    const BlockRef firstRef = static_cast<BlockRef>(pool.batchCount) * kBatchBlocks + 1;
    for (int i = 0; i < kBatchBlocks; ++i) {
        EventBlock& block = batch->blocks[i];
        block.cells[0].status = kStatusHead;
        block.cells[kLinkCell].status = kStatusLink;
        SetCellBlockRef(&block.cells[0], i == 0 ? 0 : firstRef + i - 1);
        SetCellBlockRef(&block.cells[kLinkCell], i == kBatchBlocks - 1 ? 0 : firstRef + i + 1);
    }
    // Publish before any link can name the batch.
    gEventBlockBatchTable[pool.batchCount].store(batch, std::memory_order_release);
    ++pool.batchCount;
    // The link of `after` is overwritten, so it must be the last block of the free chain; blocks
    // behind it would be lost.
    if (after != nullptr) {
        SetCellBlockRef(&batch->blocks[0].cells[0], RefOfBlock(after));
        SetCellBlockRef(&after->cells[kLinkCell], firstRef);
    }
    pool.freeTailBlock = &batch->blocks[kBatchBlocks - 1];
    return true;
}

void AddBatchOrThrow(EventBlock* after)
{
    // Success is 1 here, the reverse of AllocateFirstMemoryBlock.
    if (AllocateMemoryForNewBlock(after) != 1) ThrowOutOfMemory();
}

EventBlock* NextBlock(const EventBlock* block) { return BlockFromRef(NextBlockRef(block)); }
EventBlock* PreviousBlock(const EventBlock* block) { return BlockFromRef(PreviousBlockRef(block)); }

// The free tail may only be taken when it is neither the last free block nor
// the block the open chain is being written into.
void EnsureTakableFreeTail()
{
    EventBlockPool& pool = gEventBlockPool;
    // After the new batch is linked in, the tail is its last block, with 255 free blocks before
    // it.
    if (pool.freeTailBlock == pool.currentBlock || PreviousBlockRef(pool.freeTailBlock) == 0)
        AddBatchOrThrow(pool.currentBlock);
}

// Detaches the free-tail block; its neighbour becomes the free tail.
EventBlock* DetachFreeTail()
{
    EnsureTakableFreeTail();
    EventBlockPool& pool = gEventBlockPool;
    EventBlock* taken = pool.freeTailBlock;
    EventBlock* before = PreviousBlock(taken);
    // The tail's own link is already 0, so clearing this link and the head below leaves the taken
    // block with no neighbours. Its event cells keep their old contents.
    SetCellBlockRef(&before->cells[kLinkCell], 0);
    pool.freeTailBlock = before;
    SetCellBlockRef(&taken->cells[0], 0);
    return taken;
}

}  // namespace

EventBlockPool gEventBlockPool;
std::atomic<EventBlockBatch*> gEventBlockBatchTable[kMaxBatches];

BlockRef RefOfBlock(const EventBlock* block)
{
    // Inverse of BlockFromRef: block 5 of batch 2 is 2 * 256 + 5 + 1 = 518.
    const EventBlockBatch* batch = BatchOfAddress(block);
    const auto inBatch = static_cast<uint32_t>(block - batch->blocks);
    return batch->index * kBatchBlocks + inBatch + 1;
}

int AllocateFirstMemoryBlock()
{
    // A second call would start a new free chain and lose every block of the old one.
    if (gEventBlockPool.batchCount > 0) return 0;
    if (!AddBatch(nullptr, "AllocateFirstMemoryBlock")) return 1;
    EventBlockPool& pool = gEventBlockPool;
    EventBlock* first = &gEventBlockBatchTable[pool.batchCount - 1].load(std::memory_order_relaxed)->blocks[0];
    pool.currentBlock = first;
    pool.chainStartBlock = first;
    pool.writeCell = FirstEventCell(first);
    return 0;
}

int AllocateMemoryForNewBlock(EventBlock* current)
{
    return AddBatch(current, "AllocateMemoryForNewBlock") ? 1 : 0;
}

void FreeAllEventBlocks()
{
    EventBlockPool& pool = gEventBlockPool;
    for (int i = 0; i < pool.batchCount; ++i) {
        std::free(gEventBlockBatchTable[i].exchange(nullptr, std::memory_order_acq_rel));
    }
    // With batchCount back at 0, AllocateFirstMemoryBlock can start a new pool. Cell pointers and
    // references from the old one are dead.
    pool = EventBlockPool{};
}

void DestroyEventBlockBatches() { FreeAllEventBlocks(); }

// The upper bound keeps AddBatch within the batch table. Batches already allocated stay, even
// above a lowered limit.
void SetEventBlockBatchLimit(int batches) { gBatchLimit = Clamp(batches, 1, kMaxBatches); }

// Rewinds to the start block, so an open chain that was not closed is written over. The returned
// cell is not cleared, and the caller keeps it as the way to the finished chain.
EventCell* BeginEventChain()
{
    EventBlockPool& pool = gEventBlockPool;
    pool.currentBlock = pool.chainStartBlock;
    pool.writeCell = FirstEventCell(pool.chainStartBlock);
    return pool.writeCell;
}

EventCell* NextEventCellAtLink(EventCell* cell)
{
    EventCell* next = cell + 1;
    // Both tests are needed: only index 33 is the real link, while a cell elsewhere that happens
    // to hold this status is cleared and used.
    if (IsLinkCell(next) && CellIndexInBlock(next) == kLinkCell) {
        EventBlockPool& pool = gEventBlockPool;
        EventBlock* block = BlockOfCell(cell);
        if (NextBlockRef(block) == 0) {
            // Only the open chain's current block ends in the pool; a closed
            // chain's cell always has its end cell before any empty link.
            if (block != pool.currentBlock) ThrowOutOfMemory();
            AddBatchOrThrow(pool.currentBlock);
        }
        EventBlock* following = NextBlock(block);
        // currentBlock moves only when the writer leaves it; a step out of an earlier block keeps
        // it in place.
        if (block == pool.currentBlock) pool.currentBlock = following;
        next = FirstEventCell(following);
    }
    std::memset(next, 0, sizeof *next);
    return next;
}

void EndEventChain(EventCell* cell)
{
    EventBlockPool& pool = gEventBlockPool;
    // When the block's 32 event cells are full, the end cell goes into the next block, so the link
    // is not overwritten.
    if (IsLinkCell(cell) && CellIndexInBlock(cell) == kLinkCell) {
        if (NextBlockRef(pool.currentBlock) == 0) AddBatchOrThrow(pool.currentBlock);
        pool.currentBlock = NextBlock(BlockOfCell(cell));
        cell = FirstEventCell(pool.currentBlock);
    }
    std::memset(cell, 0, sizeof *cell);
    cell->status = kStatusEnd;
    CloseEventChain();
}

void CloseEventChain()
{
    EventBlockPool& pool = gEventBlockPool;
    // A block must follow to become the next start, so this comes before the cut. With A and B
    // written and C free, A-B is detached and C starts the next chain.
    if (NextBlockRef(pool.currentBlock) == 0) AddBatchOrThrow(pool.currentBlock);
    EventBlock* start = NextBlock(pool.currentBlock);
    SetCellBlockRef(&start->cells[0], 0);
    SetCellBlockRef(&pool.currentBlock->cells[kLinkCell], 0);
    pool.chainStartBlock = start;
    pool.currentBlock = start;
    pool.writeCell = FirstEventCell(start);
}

void AbandonEventChain()
{
    EventBlockPool& pool = gEventBlockPool;
    // Closing from the first block detaches that block alone, as an empty chain; later blocks
    // written so far stay free for reuse.
    pool.currentBlock = pool.chainStartBlock;
    EventCell* cell = FirstEventCell(pool.currentBlock);
    std::memset(cell, 0, sizeof *cell);
    cell->status = kStatusEnd;
    CloseEventChain();
}

EventBlock* TakeEventBlock() { return DetachFreeTail(); }

void ReleaseEventChain(EventCell*& first)
{
    if (first == nullptr) return;
    EventBlockPool& pool = gEventBlockPool;
    // `first` must lie in the first block of a closed chain: the walk follows links to the end,
    // and the head's back reference is overwritten.
    EventBlock* head = BlockOfCell(first);
    EventBlock* last = head;
    while (EventBlock* next = NextBlock(last)) last = next;
    SetCellBlockRef(&head->cells[0], RefOfBlock(pool.freeTailBlock));
    SetCellBlockRef(&pool.freeTailBlock->cells[kLinkCell], RefOfBlock(head));
    pool.freeTailBlock = last;
    first = nullptr;
}

void InsertEventCell(EventCell* cell)
{
    // Shifts everything from `cell` to the end cell one place on. `cell` keeps its old contents
    // until the caller fills it, and pointers to later cells now see the event before theirs.
    EventCell* end = FindChainEnd(cell);
    EventCell* moveTo = end + 1;
    if (CellIndexInBlock(end) == kLastEventCell) {
        // The chain grows by the free-tail block, never by a block of the
        // chain that may be open at the pool's head.
        EventBlock* endBlock = BlockOfCell(end);
        EventBlock* appended = DetachFreeTail();
        SetCellBlockRef(&endBlock->cells[kLinkCell], RefOfBlock(appended));
        // The shift below steps backwards from the new block, so it needs this back reference
        // first.
        SetCellBlockRef(&appended->cells[0], RefOfBlock(endBlock));
        moveTo = FirstEventCell(appended);
    }
    // Copies from the end backwards so nothing is overwritten unread. With `cell` at 31 and the
    // end at 32, the end goes to the new block's cell 1, then 31 to 32.
    while (moveTo != cell) {
        EventCell* from = PreviousCell(moveTo);
        *moveTo = *from;
        moveTo = from;
    }
}
