// The file browser's search by name: a search bar above the list and the
// toolkit's search display controller, whose results table shows the matching
// entries in the same 27 sections. It covers the folder's own model, or with
// "SearchInEveryFolder" the model of the whole Documents tree.

#include "library/FilesViewController.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "library/FileInQueue.h"
#include "library/LibraryPaths.h"
#include "library/ListSearch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/Animation.h"
#include "platform/ui/SearchBar.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "util/ButtonRetitling.h"

#include <cstdio>

namespace {

constexpr double kBarCloseSeconds = 0.3;
constexpr double kDeactivateSeconds = 0.2;

} // namespace

void FilesViewController::setupForSearch()
{
    // The song picker shows its search bar from the start but leaves starting
    // a search to the person: a search begun at once would dim the list and
    // spend their first tap on ending it.
    if (isAddMode()) createSearchBarAndController();
}

void FilesViewController::searchBarAction()
{
    if (gFileInQueue && gFileInQueue->isValid()) gFileInQueue->end();
    createSearchBarAndController();
    BeginListSearch(*mTable, *mSdc);
}

void FilesViewController::createSearchBarAndController()
{
    if (mSdc) return;
    mSdc = MakeListSearch(*this, *mTable, mbSupportsMultipleSelection);
    mResultsQueueTable.setTable(mSdc->searchResultsTableView());
}

void FilesViewController::destroySearchBarAndControllerAnimated(bool animated)
{
    if (!mSdc) return;
    std::shared_ptr<ui::SearchDisplayController> sdc = std::move(mSdc);
    DetachListSearch(*sdc);
    std::weak_ptr<ui::TableView> weakTable = mTable;
    auto clear = [weakTable, sdc] {
        if (auto table = weakTable.lock(); table && table->tableHeaderView() == sdc->searchBar())
            table->setTableHeaderView(nullptr);
    };
    if (!animated || ui::AnimationsInstant()) {
        clear();
        return;
    }
    std::shared_ptr<ui::SearchBar> bar = sdc->searchBar();
    ui::Animate(kBarCloseSeconds, [bar] {
        const gfx::Rect f = bar->frame();
        bar->setFrame({f.x(), f.y(), f.width(), 0});
    }, [clear](bool) { clear(); });
}

void FilesViewController::makeSearchKeys()
{
    mSearchKeys.clear();
    const auto search = mAppDelegate ? mAppDelegate->searchFilesDataModel() : nullptr;
    const ORVFilesDataModel* source = gSearchInEveryFolder && search ? search.get() : mFilesDataModel.get();
    if (!source) return;
    for (const auto& [title, section] : source->dictionaryOfFiles())
        for (const auto& entry : section)
            mSearchKeys.push_back({title, entry, CaseFoldedName(fnd::DeletingPathExtension(entry->fileName())),
                                   entry->sequenceName().empty() ? std::string() : CaseFoldedName(entry->sequenceName())});
}

void FilesViewController::createFilteredDictOfFiles()
{
    const auto search = mAppDelegate ? mAppDelegate->searchFilesDataModel() : nullptr;
    const ORVFilesDataModel* source = gSearchInEveryFolder && search ? search.get() : mFilesDataModel.get();
    mFilteredDictOfFiles = source ? source->dictionaryOfFiles() : std::map<std::string, Section>{};
    mSearchKeys.clear();
}

void FilesViewController::myChangeSearchBarButtonTitle(ui::SearchBar& bar, const std::string& title)
{
    ReplaceButtonTitleInView(std::nullopt, title, bar);
}

void FilesViewController::searchDisplayControllerWillBeginSearch(ui::SearchDisplayController&)
{
    createFilteredDictOfFiles();
    mbIsSearching = true;
    mbCurIndexPathBelongsToSearchTableView = false;
    if (mOrvantaViewController) mOrvantaViewController->setIsInSearchMode(true);
    mTable->reloadData();   // no section headers under the search
}

void FilesViewController::searchDisplayControllerWillEndSearch(ui::SearchDisplayController&)
{
    mbIsSearching = false;
    if (mOrvantaViewController) mOrvantaViewController->setIsInSearchMode(false);
    // A song queued among the results stays queued in this folder's list
    // only when the folder holds that very file (not one of the same name).
    if (gFileInQueue && gFileInQueue->controller() == this && gFileInQueue->tableView() == &mResultsQueueTable)
        followQueuedFile(*mTable);
}

void FilesViewController::searchDisplayControllerDidEndSearch(ui::SearchDisplayController&)
{
    mFilteredDictOfFiles.clear();
    mSearchKeys.clear();
    if (!isAddMode()) destroySearchBarAndControllerAnimated(true);
    mTable->reloadData();
    // The song chosen among the results is current in this folder's list
    // only when the folder holds it.
    followLoadedSong();
    const bool queued = gFileInQueue && gFileInQueue->controller() == this && gFileInQueue->tableView() == &mOwnQueueTable &&
                        gFileInQueue->indexPath();
    const bool current = validateCurIndexPath() &&
                         !isSectionAndRowAFolderForTableView(*mTable, mCurrentIndexPath->section, mCurrentIndexPath->row);
    if (queued) {
        if (current) mySelectRowForTableView(*mTable, *mCurrentIndexPath, false, ui::TableViewScrollPosition::None);
        mTable->selectRowAtIndexPath(ToUiIndexPath(*gFileInQueue->indexPath()), true, ui::TableViewScrollPosition::Middle);
    } else if (current) {
        mySelectRowForTableView(*mTable, *mCurrentIndexPath, true, ui::TableViewScrollPosition::Middle);
    }
}

void FilesViewController::searchDisplayControllerWillShowSearchResultsTableView(ui::SearchDisplayController&,
                                                                                ui::TableView& table)
{
    mSearchTableIsDisplayed = true;
    table.reloadData();
}

void FilesViewController::searchDisplayControllerWillHideSearchResultsTableView(ui::SearchDisplayController&, ui::TableView&)
{
    mSearchTableIsDisplayed = false;
}

bool FilesViewController::searchBarShouldBeginEditing(ui::SearchBar&) { return true; }

void FilesViewController::searchBarTextDidChange(ui::SearchBar& bar, const std::string& text)
{
    if (!mbIsSearchButtonEnabled_UBER_HACK || !mbIsSearching) return;
    myChangeSearchBarButtonTitle(bar, fnd::Localized("Done"));
    if (gFileInQueue && gFileInQueue->isValid()) gFileInQueue->end();
    filterResults(text);
}

void FilesViewController::filterResults(const std::string& text)
{
    mFilteredDictOfFiles.clear();
    for (const auto& title : mFilesDataModel->sectionIndexTitles()) mFilteredDictOfFiles[title];
    if (!text.empty()) {
        if (mSearchKeys.empty()) makeSearchKeys();
        const std::string wanted = CaseFoldedName(text);
        for (const SearchKey& key : mSearchKeys) {
            const bool hasSequence = !key.sequence.empty();
            // With sequence names alone shown, a song that has one is found only by it.
            const bool byName = !(gFileDisplayType == 1 && hasSequence) && key.name.find(wanted) != std::string::npos;
            const bool bySequence = gFileDisplayType != 0 && hasSequence && key.sequence.find(wanted) != std::string::npos;
            if (byName || bySequence) mFilteredDictOfFiles[key.section].push_back(key.entry);
        }
    }
    if (mSdc) mSdc->searchResultsTableView()->reloadData();
}

void FilesViewController::enableSearchButtonNotification(bool scanEnded)
{
    mbDisableSearchButtonFirstTimeInViewWillAppear = false;
    enableSearchButton(scanEnded);
    if (scanEnded || !mSdc) return;
    // The search model is refilled on a worker: no search reads it meanwhile.
    double delay = kDeactivateSeconds;
    if (mSdc->searchBar()->text().empty()) {
        mSdc->searchBar()->setText(fnd::Localized("Goodbye!"));
        delay *= mOrvantaViewController ? std::max(1, mOrvantaViewController->searchModeDepth()) : 1;
    }
    if (mDeactivateSearchTimer) mDeactivateSearchTimer->invalidate();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    mDeactivateSearchTimer = fnd::RunLoop::main().performAfter(delay, [weakSelf] {
        if (auto self = weakSelf.lock()) static_cast<FilesViewController&>(*self).deactivateSearchDisplayControllerAfterDelay();
    });
}

void FilesViewController::deactivateSearchDisplayControllerAfterDelay()
{
    mDeactivateSearchTimer.reset();
    std::puts("deactivateSearchDisplayControllerAfterDelay");
    if (mSdc) mSdc->setActive(false, true);
}

void FilesViewController::hideKeyboardIfVisible()
{
    if (mSdc) mSdc->searchBar()->resignFirstResponder();
}
