// The search over an open playlist's songs: a search bar above the list and
// the toolkit's search display controller, whose results table lists the
// matching songs in playlist order. While it shows, the rows, loading and
// next, previous and random work on the results.

#include "library/OnePlaylistViewController.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "library/FileInQueue.h"
#include "library/LibraryPaths.h"
#include "library/ListSearch.h"
#include "library/SequenceNameText.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/SearchBar.h"
#include "songmodel/MidiFileProbe.h"
#include "songmodel/TextEncoding.h"
#include "util/ButtonRetitling.h"

namespace {

constexpr int32_t kNameBufferSize = 100;

} // namespace

// A waiting song is dropped before the search starts. The search controller has to exist before
// BeginListSearch, which is given a reference to it.
void OnePlaylistViewController::searchBarAction()
{
    endQueue();
    createSearchBarAndController();
    BeginListSearch(*mTable, *mSdc);
}

// Can be called again while a search bar exists, and then keeps it. The queue's wrapper for the
// results must point at the table of this new controller, or a queued row would blink in no table.
void OnePlaylistViewController::createSearchBarAndController()
{
    if (mSdc) return;
    mSdc = MakeListSearch(*this, *mTable, true);
    mResultsQueueTable.setTable(mSdc->searchResultsTableView());
}

void OnePlaylistViewController::destroySearchBarAndController()
{
    if (!mSdc) return;
    // Moving the pointer out first makes mSdc null during the teardown, so code reached from here
    // already sees that there is no search.
    std::shared_ptr<ui::SearchDisplayController> sdc = std::move(mSdc);
    DetachListSearch(*sdc);
    // The header is removed only if it is still this search bar; another header view stays.
    if (mTable && mTable->tableHeaderView() == sdc->searchBar()) mTable->setTableHeaderView(nullptr);
    // The player screen takes the remote-control events again.
    if (mySynthEngine && mySynthEngine->playViewDelegate())
        if (auto* responder = dynamic_cast<ui::Responder*>(mySynthEngine->playViewDelegate())) responder->becomeFirstResponder();
}

// Starts with a copy of the whole playlist, so there is a result list before the first letter is
// typed. The current row still counts in the playlist's own list at this point.
void OnePlaylistViewController::searchDisplayControllerWillBeginSearch(ui::SearchDisplayController&)
{
    mFilteredArrayOfPlaylistFiles = playlistFiles();
    mbIsSearching = true;
    mbCurIndexPathBelongsToSearchTableView = false;
}

void OnePlaylistViewController::searchDisplayControllerWillShowSearchResultsTableView(ui::SearchDisplayController&,
                                                                                      ui::TableView& table)
{
    // The flag must be set before the reload: getCurrentList gives the filtered songs only while
    // it is true, and the results table would otherwise fill with the whole playlist.
    mSearchTableIsDisplayed = true;
    table.reloadData();
}

// From here the playlist's own table and list are the current ones again, although the search
// itself goes on and the filtered songs are kept.
void OnePlaylistViewController::searchDisplayControllerWillHideSearchResultsTableView(ui::SearchDisplayController&,
                                                                                      ui::TableView&)
{
    mSearchTableIsDisplayed = false;
}

// Tests each entry by its path, by its sequence name or by both, as gFileDisplayType says: 0 looks
// at paths alone, 1 at sequence names alone, other values at the path first and at the name if
// that fails. Typing "jazz" finds "Jazz/Blue.mid" through its folder. A path match skips reading
// the MIDI file, which is the slow part.
void OnePlaylistViewController::searchBarTextDidChange(ui::SearchBar& bar, const std::string& text)
{
    if (!mbIsSearching) return;
    ReplaceButtonTitleInView(std::nullopt, fnd::Localized("Done"), bar);
    endQueue();
    const std::string wanted = CaseFoldedName(text);
    ORVConvertToUTF8 converter(kNameBufferSize);
    // The converter is needed just for sequence names, so display type 0 does not open it. A
    // failed opening is passed on to the reader through `open`.
    const bool open = gFileDisplayType != 0 && converter.Open(gCharacterEncoding);
    std::vector<std::string> found;
    for (const std::string& entry : playlistFiles()) {
        // The entry without its extension, folders included: a folder's name finds its songs.
        if (gFileDisplayType != 1 && CaseFoldedName(fnd::DeletingPathExtension(entry)).find(wanted) != std::string::npos) {
            found.push_back(entry);
            continue;
        }
        if (gFileDisplayType == 0) continue;
        const auto path = DocumentsFullPath(entry);
        if (!path) continue;
        const PlaylistSongInfo info = ReadPlaylistSongInfo(*path, kMidiInfoName, converter, open);
        if (info.name && CaseFoldedName(*info.name).find(wanted) != std::string::npos) found.push_back(entry);
    }
    // Replaced as a whole after the loop, so the table does not see a half-built list.
    mFilteredArrayOfPlaylistFiles = std::move(found);
    if (mSdc) mSdc->searchResultsTableView()->reloadData();
}

// The current and the queued row may count in the results, which are about to go. Both are looked
// up again by file path in the playlist's own table, so that they name the right rows after the
// search.
void OnePlaylistViewController::searchDisplayControllerWillEndSearch(ui::SearchDisplayController&)
{
    mbIsSearching = false;
    followLoadedSong(*mTable);
    if (gFileInQueue && gFileInQueue->controller() == this && gFileInQueue->tableView() == &mResultsQueueTable)
        followQueuedFile(*mTable);
}

void OnePlaylistViewController::searchDisplayControllerDidEndSearch(ui::SearchDisplayController&)
{
    // The filtered list and the flag go first, because validateCurIndexPath below has to measure
    // the current row against the full playlist.
    mFilteredArrayOfPlaylistFiles.reset();
    mSearchTableIsDisplayed = false;
    destroySearchBarAndController();
    mTable->reloadData();
    // With a song waiting in the own table both rows are highlighted, but the scrolling goes to
    // the queued one. Otherwise the current row is brought to the middle.
    const bool queued = gFileInQueue && gFileInQueue->controller() == this &&
                        gFileInQueue->tableView() == &mOwnQueueTable && gFileInQueue->indexPath();
    if (queued) {
        if (validateCurIndexPath())
            mySelectRowForTableView(*mTable, ToUiIndexPath(mCurrentIndexPath), false, ui::TableViewScrollPosition::None);
        mySelectRowForTableView(*mTable, ToUiIndexPath(*gFileInQueue->indexPath()), false, ui::TableViewScrollPosition::Middle);
    } else if (validateCurIndexPath()) {
        mySelectRowForTableView(*mTable, ToUiIndexPath(mCurrentIndexPath), false, ui::TableViewScrollPosition::Middle);
    }
}
