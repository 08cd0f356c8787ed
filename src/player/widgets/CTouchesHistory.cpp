/*
 * Keeps the entries in a ring where the oldest is overwritten once ten are held; after MarkRead()
 * they stay readable until the next Push().
 */
#include "player/widgets/CTouchesHistory.h"

void CTouchesHistory::Push(const Entry& entry)
{
    if (mRestart) Clear();
    mNewest = (mNewest + 1) % capacity;
    mEntries[static_cast<size_t>(mNewest)] = entry;
    if (mCount < capacity) ++mCount;
}

void CTouchesHistory::Clear()
{
    mNewest = -1;
    mCount = 0;
    mRestart = false;
}

const CTouchesHistory::Entry& CTouchesHistory::Back(int back) const
{
    // Adding the capacity keeps the index from going negative: newest 2 and back 5 give slot 7.
    return mEntries[static_cast<size_t>((mNewest - back + capacity) % capacity)];
}
