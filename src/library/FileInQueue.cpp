/*
 * Holds one queued song as four linked values: a row, the table showing it, the owner of that list
 * and the file's path. Each change of row passes through setIndexPath, which puts the old row's
 * cell back to its resting look, so that a blink leaves no trace. The queue is valid, and blinks,
 * while row, table and owner are all set.
 */
#include "library/FileInQueue.h"

#include "platform/foundation/FileManager.h"

FileInQueue* gFileInQueue = nullptr;

void FileInQueue::setAll(std::optional<IndexPath> row, QueuedRowTable* table, MySynthEnginePlaylistOwnerDelegate* owner,
                         std::string filePath)
{
    // Before the table changes: setIndexPath resets the old row through the table still stored.
    // With the new table in place first, the old row's number would be applied to the wrong list.
    setIndexPath(row);
    setTableView(table);
    setController(owner);
    if (row) mFilePath = std::move(filePath);
}

void FileInQueue::setIndexPath(std::optional<IndexPath> row)
{
    if (mIndexPath && mTableView) {
        mTableView->setCellSelectionStyle(*mIndexPath, CellSelectionStyle::Blue);
        mTableView->setCellHighlighted(*mIndexPath, false);
    }
    mIndexPath = row;
    if (!row) mFilePath.clear();
    mBlinkHighlighted = false;
}

void FileInQueue::nilifyAll()
{
    setIndexPath(std::nullopt);
    mTableView = nullptr;
    mController = nullptr;
}

void FileInQueue::queueTappedRow(IndexPath row, std::string filePath, QueuedRowTable* table,
                                 MySynthEnginePlaylistOwnerDelegate* owner)
{
    if (isValid()) mTableView->deselectRow(*mIndexPath, true);
    setAll(row, table, owner, std::move(filePath));
}

void FileInQueue::followFile(std::optional<IndexPath> row, QueuedRowTable* table)
{
    if (!row) return nilifyAll();
    setIndexPath(row);
    mTableView = table;
}

void FileInQueue::followMove(const std::string& from, const std::string& to)
{
    if (auto moved = fnd::PathAfterMove(mFilePath, from, to)) mFilePath = std::move(*moved);
}

void FileInQueue::end(const MySynthEnginePlaylistOwnerDelegate* chooser)
{
    // The deselection needs the row and table that nilifyAll is about to forget.
    if (mController && mController != chooser && mTableView && mIndexPath) mTableView->deselectRow(*mIndexPath, true);
    nilifyAll();
}

void FileInQueue::blink()
{
    if (!isValid()) return;
    // setIndexPath clears this flag, so the first tick after a new row is queued highlights it.
    mBlinkHighlighted = !mBlinkHighlighted;
    if (mBlinkHighlighted) {
        mTableView->setCellSelectionStyle(*mIndexPath, CellSelectionStyle::None);
        mTableView->setCellHighlighted(*mIndexPath, true);
    } else {
        mTableView->setCellSelectionStyle(*mIndexPath, CellSelectionStyle::Gray);
        mTableView->setCellHighlighted(*mIndexPath, false);
    }
}
