#pragma once
// The one queued next file: a row of a file list or of an open playlist that
// the user tapped while a song played and the song-end rule plays queued
// files. The list screens fill it, the blink timer makes its row blink, and
// the engine plays it at the end of the song and on next.
//
// The table and the owner are not retained: the screens empty the queue
// whenever they select something else and clear it when they go away.
//
// The queue also keeps the queued row's file (its full path): a reload of
// the list may give the row's number to another song, so after every reload
// the list that holds the queue finds the file's row again, or empties the
// queue when it no longer holds the file.

#include "engine/EngineDelegates.h"

#include <optional>
#include <string>

class FileInQueue final : public NextFileQueue {
public:
    void setAll(std::optional<IndexPath> row, QueuedRowTable* table, MySynthEnginePlaylistOwnerDelegate* owner,
                std::string filePath = {});

    std::optional<IndexPath> indexPath() const override { return mIndexPath; }
    QueuedRowTable* tableView() const override { return mTableView; }
    MySynthEnginePlaylistOwnerDelegate* controller() const override { return mController; }
    const std::string& filePath() const { return mFilePath; }
    // Ends the blink of the row queued so far, then keeps `row` (nullopt
    // empties it, and forgets its file).
    void setIndexPath(std::optional<IndexPath> row) override;
    void setTableView(QueuedRowTable* table) override { mTableView = table; }
    void setController(MySynthEnginePlaylistOwnerDelegate* owner) override { mController = owner; }
    void nilifyAll() override;
    // A row tapped while a song plays, showing the file at `filePath`,
    // becomes the queued one; the row queued before it loses its selection.
    void queueTappedRow(IndexPath row, std::string filePath, QueuedRowTable* table, MySynthEnginePlaylistOwnerDelegate* owner);
    // The list that holds the queue was reloaded (or a search that held it
    // ended): the queued file is at `row` of `table` now, or, without a row,
    // the list no longer holds it and the queue empties.
    void followFile(std::optional<IndexPath> row, QueuedRowTable* table);
    // The program moved the queued file, or a folder above it: the file keeps
    // its place in the queue under its new path.
    void followMove(const std::string& from, const std::string& to);
    // Empties the queue; its row loses its selection, except in the list of
    // `chooser`, which chose a row to play and sets its own selection.
    void end(const MySynthEnginePlaylistOwnerDelegate* chooser = nullptr);
    bool isValid() const override { return mController && mTableView && mIndexPath; }
    void print() const {}

    // One tick of the blink timer: the queued row's cell alternates between
    // the grey selection style without highlight and no style with highlight.
    void blink();

private:
    std::optional<IndexPath> mIndexPath;
    std::string mFilePath;
    QueuedRowTable* mTableView = nullptr;
    MySynthEnginePlaylistOwnerDelegate* mController = nullptr;
    bool mBlinkHighlighted = false;
};

// Created by the main screen when its view loads; only ever emptied.
extern FileInQueue* gFileInQueue;
