#include "library/BrowserSongChoice.h"

#include "library/FileInQueue.h"
#include "library/FilesViewController.h"

BrowserSongChoice ChooseBrowserSong(const FilesViewController& browser)
{
    BrowserSongChoice choice;
    const bool resultsShown = browser.isSearchTableDisplayed();
    std::optional<ui::IndexPath> row;
    bool fromResults = false;
    if (gFileInQueue && gFileInQueue->controller() == &browser && gFileInQueue->indexPath() && gFileInQueue->tableView()) {
        const bool queuedInResults = gFileInQueue->tableView() != browser.ownerTableView();
        if (queuedInResults == resultsShown) {
            row = ToUiIndexPath(*gFileInQueue->indexPath());
            fromResults = queuedInResults;
        }
    }
    if (!row) {
        row = browser.currentIndexPath();
        fromResults = resultsShown && browser.curIndexPathBelongsToSearchTableView();
    }
    const auto& model = browser.filesDataModel();
    if (!row || !model || !browser.tableView() || row->section < 0 || row->section >= model->numSections()) return choice;
    const auto& entries = fromResults ? browser.fileArrayForSection(row->section)
                                      : browser.fileArrayForTableView(*browser.tableView(), row->section);
    if (entries.empty()) {
        choice.outcome = BrowserSongChoice::Outcome::EmptySection;
        return choice;
    }
    if (row->row < 0 || static_cast<size_t>(row->row) >= entries.size()) return choice;
    choice.entry = entries[static_cast<size_t>(row->row)];
    if (choice.entry->isFolder()) {
        choice.outcome = BrowserSongChoice::Outcome::Folder;
        return choice;
    }
    choice.outcome = BrowserSongChoice::Outcome::Song;
    choice.fromSearchResults = fromResults;
    choice.relativePath = browser.prependSubfoldersToFilename(*choice.entry, fromResults);
    choice.fullPath = browser.completeFileNameFromNamePlusAdd(*choice.entry, fromResults);
    return choice;
}
