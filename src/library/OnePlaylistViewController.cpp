// The open playlist's data, rows, selection with the current and the queued
// row, loading with the save-edits rule, next, previous, random, shrink mode
// as the engine sees it, deleting and moving rows, and sorting.

#include "library/OnePlaylistViewController.h"

#include "engine/EngineNotifications.h"
#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/Transport.h"
#include "library/CloudPlaylistMirror.h"
#include "library/FileInQueue.h"
#include "library/FilesViewController.h"
#include "library/LibraryPaths.h"
#include "library/ListRowMetrics.h"
#include "library/ORVFilesTableViewCell.h"
#include "library/PlaylistFile.h"
#include "library/PlaylistSorting.h"
#include "library/ProgramMoves.h"
#include "library/RecentlyPlayed.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "shell/UnsavedEdits.h"
#include "songmodel/MidiFileProbe.h"
#include "songmodel/MusicNames.h"
#include "songmodel/TextEncoding.h"
#include "util/MyUIFont.h"
#include "util/SimpleAlerts.h"
#include "util/TextFormat.h"
#include "widgets/ORVTableViewControllerWithBlockedActivityView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

namespace {

const gfx::Color kBarTint = gfx::Color::white(200 / 255.0f);
const gfx::Color kMissingRed = gfx::Color::rgba(1, 0, 0);
// An identifier of its own keeps the plain error cells apart from the reusable song cells.
constexpr const char* kErrorCellIdentifier = "CatchCell";
constexpr int32_t kNameBufferSize = 100;
// Bounds the draws of randomlyLoadMidiFile, which could otherwise go on forever when each row is
// already marked as played.
constexpr int kMaxRandomDraws = 10000;
constexpr float kSmallFontSize = 13;

} // namespace

// The initializers read mPlaylistName after the argument has been moved into it, so it has to be
// declared before mFilePath and mPlayList. A name that is not valid gives the playlist a
// placeholder path instead of one in the preferences folder.
OnePlaylistViewController::OnePlaylistViewController(std::string playlistName)
    : mPlaylistName(std::move(playlistName)),
      mFilePath(fnd::Sandbox::preferencesPath() + "/" + mPlaylistName),
      mPlayList(std::make_unique<ORVPlaylist>(IsValidPlaylistFileName(mPlaylistName) ? mFilePath : "No file name."))
{
    setTitle(fnd::MakeValidUtf8(fnd::DeletingPathExtension(mPlaylistName)));
}

// Closing the picker can still sort, reload and save, so releaseDidLoadItems runs first, while the
// table and the list are whole. After that each object that may outlive this screen loses its bare
// pointer to it.
OnePlaylistViewController::~OnePlaylistViewController()
{
    releaseDidLoadItems();
    // The queue is global and holds pointers to this controller and to its member tables; left in
    // place they would dangle.
    if (gFileInQueue && gFileInQueue->controller() == this) {
        gFileInQueue->setController(nullptr);
        gFileInQueue->setTableView(nullptr);
        gFileInQueue->setIndexPath(std::nullopt);
    }
    if (mSdc) {
        mSdc->setDelegate(nullptr);
        mSdc->setSearchResultsDataSource(nullptr);
        mSdc->setSearchResultsDelegate(nullptr);
        mSdc->searchBar()->setDelegate(nullptr);
    }
    if (mTable) {
        mTable->setDataSource(nullptr);
        mTable->setDelegate(nullptr);
    }
}

void OnePlaylistViewController::storeInCloud(const std::string& fileName, const ORVPlaylist& playlist)
{
    StorePlaylistInCloud(fileName, playlist);
}

// The observers go first, so no notification reaches a screen that is being taken down. The engine
// then stops asking this playlist for songs, if it was the one it asked.
void OnePlaylistViewController::releaseDidLoadItems()
{
    mObservations.clear();
    if (mySynthEngine && mySynthEngine->playlistOwner() == this) mySynthEngine->setPlaylistOwner(nullptr);
    closeSongPicker();
}

// Closes an open picker without animation and keeps the songs chosen so far, as if it had been
// closed by hand. Does nothing when no picker is open.
void OnePlaylistViewController::closeSongPicker()
{
    if (mCurrentPopover && mCurrentPopover->isPopoverVisible()) {
        mCurrentPopover->dismissPopoverAnimated(false);
        mCurrentPopover.reset();
        doStuffAfterAllFilesAdded();
    } else if (auto picker = mMyAddFilesNavController.lock()) {
        // The phone's picker is presented by the navigation stack, which
        // outlives this screen: it closes with the screen, as the pad's popover does.
        picker->dismissViewController(false);
        mMyAddFilesNavController.reset();
        doStuffAfterAllFilesAdded();
    }
}

void OnePlaylistViewController::endEditing()
{
    // The picker has to close before editAction is called: with a visible popover editAction would
    // merely close that and return, and the table would stay in editing mode.
    closeSongPicker();
    if (isEditing()) editAction();
}

void OnePlaylistViewController::willMoveToParentViewController(ui::ViewController* parent)
{
    ui::ViewController::willMoveToParentViewController(parent);
    // Back to the list of playlists (or taken off by the list itself): the
    // editing ends as Done ends it.
    if (!parent) endEditing();
}

// ------------------------------------------------------------------ data

std::vector<std::string>& OnePlaylistViewController::files()
{
    // A playlist without a file array yields the empty mNoFiles, which spares the callers a null
    // check. What is put into that list does not reach mPlayList.
    std::vector<std::string>* array = mPlayList->fileArray();
    return array ? *array : mNoFiles;
}

const std::vector<std::string>& OnePlaylistViewController::playlistFiles() const
{
    const std::vector<std::string>* array = mPlayList->fileArray();
    return array ? *array : mNoFiles;
}

// The list that mCurrentIndexPath, next, previous and random count in. It changes when the results
// table appears or hides, so a row number taken before such a change may name another song after
// it.
const std::vector<std::string>& OnePlaylistViewController::getCurrentList() const
{
    return mSearchTableIsDisplayed && mFilteredArrayOfPlaylistFiles ? *mFilteredArrayOfPlaylistFiles : playlistFiles();
}

ui::TableView* OnePlaylistViewController::currentTableView() const
{
    if (mSearchTableIsDisplayed && mSdc) return mSdc->searchResultsTableView().get();
    return mTable.get();
}

const std::vector<std::string>& OnePlaylistViewController::getCurrentListForTableView(const ui::TableView& table) const
{
    // The playlist's own table keeps its own rows even while the results lie over it, so both
    // tables can be asked in the same moment.
    return isOwnTable(table) ? playlistFiles() : getCurrentList();
}

bool OnePlaylistViewController::validateCurIndexPath() const
{
    // The sign is tested before the cast, as a negative row would turn into a huge unsigned
    // number. Row 0 of an empty list is not valid either.
    return mCurrentIndexPath.row >= 0 && static_cast<size_t>(mCurrentIndexPath.row) < getCurrentList().size();
}

QueuedRowTable* OnePlaylistViewController::ownerTableView() const
{
    // This is the playlist's own table even during a search; queueTableFor is the one that tells
    // the two tables apart. The cast is needed because the method is const and its result is not.
    return const_cast<QueuedRowTableView*>(&mOwnQueueTable);
}

QueuedRowTableView& OnePlaylistViewController::queueTableFor(const ui::TableView& table)
{
    return isOwnTable(table) ? mOwnQueueTable : mResultsQueueTable;
}

bool OnePlaylistViewController::isEditing() const { return mTable && mTable->isEditing(); }

// Each change of the songs that must last goes through here, so that the stored playlist and its
// cloud copy stay alike.
void OnePlaylistViewController::savePlaylistAndMirror()
{
    mPlayList->save();
    storeInCloud(mPlaylistName, *mPlayList);
}

// Ends whatever is queued, also a file that another screen has queued.
void OnePlaylistViewController::endQueue()
{
    if (gFileInQueue && gFileInQueue->isValid()) gFileInQueue->end();
}

// ------------------------------------------------------------------ view

void OnePlaylistViewController::loadView()
{
    mTable = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 320, 480}, ui::TableViewStyle::Plain);
    mTable->setDataSource(this);
    mTable->setDelegate(this);
    setView(mTable);
}

void OnePlaylistViewController::viewDidLoad()
{
    // The delegate, the engine and the main view controller may each be null, which is why later
    // uses test the pointers.
    mAppDelegate = OrvantaAppDelegate::shared();
    mySynthEngine = mAppDelegate ? mAppDelegate->mySynthEngine() : nullptr;
    mOrvantaViewController = mAppDelegate ? mAppDelegate->viewController().get() : nullptr;
    addNavigationRightBarButtons(false);
    if (ui::NavigationController* navigation = navigationController()) {
        navigation->navigationBar().setBarTintColor(kBarTint);
        navigation->navigationBar().setTranslucent(false);
    }
    // Row 0 is a starting point and not a loaded song: nothing is highlighted for it until
    // mbFirstSongSelected is set.
    mCurrentIndexPath = mPreviousIndexPath = {0, 0};
    // Until one of its rows loads, next, previous and random have no list to ask.
    if (mySynthEngine) mySynthEngine->setPlaylistOwner(nullptr);
    observeNotifications();
    mOwnQueueTable.setTable(mTable);
    mbSupportsMultipleSelection = true;
    mTable->setAllowsMultipleSelection(true);
    mTable->setBackgroundColor(gfx::Color::white());
    // An empty footer: no separator lines below the last row.
    mTable->setTableFooterView(ui::View::make<ui::View>(gfx::Rect{0, 0, 320, 0}));
}

// The tokens in mObservations keep the handlers registered, and clearing it in releaseDidLoadItems
// ends them. The handlers capture a bare `this`, so the tokens must not outlive the screen.
void OnePlaylistViewController::observeNotifications()
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    auto observe = [&](const char* name, std::function<void(const fnd::Notification&)> handler) {
        mObservations.push_back(center.addObserver(name, nullptr, std::move(handler)));
    };
    observe(kSortPlaylistFilesNotification, [this](const fnd::Notification&) {
        sortPlaylist();
        reloadAndReselect();
    });
    observe(kRescanFilesNotificationName, [this](const fnd::Notification&) { reloadAndReselect(); });
    observe(kReloadTableViewNotification, [this](const fnd::Notification&) { reloadAndReselect(); });
    // The file has followed already; what this screen holds follows the same way.
    observe(kPlaylistEntriesMovedNotification, [this](const fnd::Notification& n) {
        // The search results are a separate copy of the entries, so each move is applied to them
        // as well; otherwise a renamed file would show as missing until the next letter is typed.
        for (const DocumentsMove& move : MovesOfNotification(n.userInfo)) {
            FollowMove(files(), move);
            if (mFilteredArrayOfPlaylistFiles) FollowMove(*mFilteredArrayOfPlaylistFiles, move);
        }
        reloadAndReselect();
    });
    // Without the tempo and key columns this notification needs no reload here.
    observe(kUpdateFilesViewForFileAfterSaving, [this](const fnd::Notification&) {
        if (gDisplayBPMKeySignature != 0) reloadAndReselect();
    });
    observe(kAutoSwitchViewNotification, [this](const fnd::Notification&) { handleAutoSwitchView(); });
    observe(kHideKeyboardIfVisibleNotification, [this](const fnd::Notification&) { hideKeyboardIfVisible(); });
}

// Reloading a table drops its selection, so the current and the queued row have to be highlighted
// again each time.
void OnePlaylistViewController::reloadAndReselect()
{
    if (ui::TableView* table = currentTableView()) table->reloadData();
    reselectValidTableViewRows();
}

void OnePlaylistViewController::handleAutoSwitchView()
{
    // The value 0 turns the automatic switch off. The keyboard is hidden only when the view really
    // switched, so a search that stays on the screen keeps it.
    if (gAutoShowView == 0 || !mOrvantaViewController) return;
    if (mOrvantaViewController->publicAutoSwitchViewIfNeeded()) hideKeyboardIfVisible();
}

void OnePlaylistViewController::hideKeyboardIfVisible()
{
    if (mSdc) mSdc->searchBar()->resignFirstResponder();
}

void OnePlaylistViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation to, double duration)
{
    ui::ViewController::willRotateToInterfaceOrientation(to, duration);
    if (mbIsSearching && mSdc) mSdc->searchResultsTableView()->reloadData();
}

// The new width and height can push the selected row out of view, so it is scrolled back. During a
// search the list is left where it is.
void OnePlaylistViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation from)
{
    ui::ViewController::didRotateFromInterfaceOrientation(from);
    if (mbIsSearching || !mTable) return;
    if (auto selected = mTable->indexPathForSelectedRow())
        mTable->scrollToRowAtIndexPath(*selected, ui::TableViewScrollPosition::None, true);
}

// ------------------------------------------------------------------ rows

int OnePlaylistViewController::numberOfRowsInSection(ui::TableView& tv, int)
{
    return static_cast<int>(getCurrentListForTableView(tv).size());
}

float OnePlaylistViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) { return ListRowHeight(); }

// The entry's path serves as the row's key, which lets indexPathForRowKey find a row again after
// the list has changed. A row past the end gives an empty key.
std::string OnePlaylistViewController::keyForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    const auto& list = getCurrentListForTableView(tv);
    return ip.row >= 0 && static_cast<size_t>(ip.row) < list.size() ? list[static_cast<size_t>(ip.row)] : std::string();
}

std::optional<ui::IndexPath> OnePlaylistViewController::indexPathForRowKey(ui::TableView& tv, const std::string& key, ui::IndexPath was)
{
    return ui::RowHoldingKey(getCurrentListForTableView(tv), key, was);
}

// A row number that no longer fits the list, or an exception while a file is read, ends in the
// error cell. No exception from building a song row leaves this method, so one bad file does not
// stop the table.
std::shared_ptr<ui::TableViewCell> OnePlaylistViewController::cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    try {
        const auto& list = getCurrentListForTableView(tv);
        if (ip.row < 0 || static_cast<size_t>(ip.row) >= list.size()) return errorCell(tv);
        return songCell(tv, ip.row, list[size_t(ip.row)]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "OnePlaylistViewController: row %d: %s\n", ip.row, e.what());
        return errorCell(tv);
    }
}

std::shared_ptr<ui::TableViewCell> OnePlaylistViewController::errorCell(ui::TableView& tv)
{
    auto cell = tv.dequeueReusableCell(kErrorCellIdentifier);
    if (!cell) cell = ui::View::make<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kErrorCellIdentifier);
    cell->textLabel().setText("This is an error - please report to Halmira.");
    if (ui::Label* detail = cell->detailTextLabel())
        detail->setText("Please provide a step by step description about how this error appears!");
    return cell;
}

// Fills a row in stages and returns as soon as it can: a missing file is shown in red, plain file
// names need no scan, and otherwise the MIDI file is read for its name, tempo and key. This
// reading happens each time a row is shown.
std::shared_ptr<ui::TableViewCell> OnePlaylistViewController::songCell(ui::TableView& tv, int row, const std::string& entry)
{
    const bool pad = ui::Device::current().isPad();
    // Row 4 is numbered "5 -" on the pad and "5" on the phone. A search result gets no number,
    // since its row is not its place in the playlist.
    const std::string prefix = mbIsSearching ? "" : FillPlaceholders(pad ? "%d -" : "%d", {std::to_string(row + 1)});
    std::shared_ptr<ORVFilesTableViewCell> cell =
        std::dynamic_pointer_cast<ORVFilesTableViewCell>(tv.dequeueReusableCell(ORVFilesTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = ui::View::make<ORVFilesTableViewCell>();
        cell->applyDisplayBPMKeySignature(gDisplayBPMKeySignature);
    }
    const gfx::Font font = ListRowFont();
    cell->textLabel().setFont(font);
    // A reused cell still holds the texts of its former row, and the early returns below do not
    // touch these labels.
    cell->leftLabel().setText("");
    cell->bpmLabel().setText("");
    cell->keyLabel().setText("");
    const std::string fileName = fnd::MakeValidUtf8(fnd::LastPathComponent(entry));
    const auto fullPath = DocumentsFullPath(entry);
    // An entry that gives no path in Documents is treated like a file that is not there.
    if (!fullPath || !fnd::FileManager::fileExists(*fullPath)) {
        cell->textLabel().setTextColor(kMissingRed);
        cell->textLabel().setText(FillPlaceholders(fnd::Localized("%@ %@ (file is missing)"), {prefix, fileName}));
        return cell;
    }
    cell->textLabel().setTextColor(gfx::Color::black());
    if (gDisplayBPMKeySignature == 0 && gFileDisplayType == 0) {
        cell->textLabel().setText(FillPlaceholders("%@ %@", {prefix, fileName}));
        return cell;
    }
    const bool columns = gDisplayBPMKeySignature != 0;
    // The name goes into one label or the other, never both, or the two texts would be drawn over
    // each other.
    ui::Label& name = columns ? cell->leftLabel() : cell->textLabel();
    if (columns) cell->textLabel().setText("");
    ORVConvertToUTF8 converter(kNameBufferSize);
    const bool open = gFileDisplayType != 0 && converter.Open(gCharacterEncoding);
    const PlaylistSongInfo info = ReadPlaylistSongInfo(*fullPath, kMidiInfoName | kMidiInfoTempo | kMidiInfoKey, converter, open);
    // When the file could not be read the name goes back into the cell's own label. The left label
    // is still empty then, which is also how accessibilityTitle knows where to look.
    if (!info.scanned) {
        cell->textLabel().setText(FillPlaceholders("%@ %@", {prefix, fileName}));
        return cell;
    }
    if (columns) {
        // The tempo is kept in hundredths and the division cuts the fraction: 12050 shows as "120
        // BPM". A missing tempo shows as dashes in the middle of the column, so the alignment is
        // set again for each row.
        cell->bpmLabel().setText(info.tempo ? std::to_string(*info.tempo / 100) + " BPM" : "--");
        cell->bpmLabel().setTextAlignment(info.tempo ? gfx::TextAlignment::Right : gfx::TextAlignment::Center);
        cell->keyLabel().setText(info.sharps ? KeySignatureName(*info.sharps, info.minor) : "--");
    }
    // For "Blue.mid" with the sequence name "Moon" as row 5 on the phone, type 2 gives "5 (Moon) -
    // Blue.mid", type 3 gives "5 (Blue.mid) - Moon" and type 1 gives "5 Moon". A file without a
    // sequence name falls back to "5 Blue.mid".
    std::string text;
    if (info.name && gFileDisplayType == 2)
        text = FillPlaceholders("%@ (%@) - %@", {prefix, fnd::MakeValidUtf8(*info.name), fileName});
    else if (info.name && gFileDisplayType == 3)
        text = FillPlaceholders("%@ (%@) - %@", {prefix, fileName, fnd::MakeValidUtf8(*info.name)});
    else if (info.name && gFileDisplayType == 1)
        text = FillPlaceholders("%@ %@", {prefix, fnd::MakeValidUtf8(*info.name)});
    else
        text = FillPlaceholders("%@ %@", {prefix, fileName});
    name.setText(text);
    name.setFont(font);
    name.setTextColor(gfx::Color::black());
    if (gTableViewFontSize <= kSmallFontSize && columns) {
        cell->keyLabel().setFont(gfx::Font::systemFont(static_cast<float>(gTableViewFontSize)));
        cell->bpmLabel().setFont(MyRegularMonoSpacedFontOfSize(static_cast<float>(gTableViewFontSize)));
    }
    return cell;
}

void OnePlaylistViewController::mySelectRowForTableView(ui::TableView& table, ui::IndexPath row, bool animated,
                                                        ui::TableViewScrollPosition position)
{
    // Row 0 counts as current as soon as the screen has loaded, so without this test it would be
    // highlighted before a song was chosen.
    if (!mbFirstSongSelected) return;
    SelectListRow(table, row, animated, position, "OnePlaylistViewController", mbIsSearching && isOwnTable(table));
}

// Finds the loaded and the queued song again by path before it highlights them, since their row
// numbers may be out of date after a sort, a move or a change of table. The current row is
// highlighted even if this playlist does not own the engine.
void OnePlaylistViewController::reselectValidTableViewRows()
{
    ui::TableView* table = currentTableView();
    if (!table) return;
    followLoadedSong(*table);
    if (gFileInQueue && gFileInQueue->controller() == this) {
        followQueuedFile(*table);
        if (const auto queued = gFileInQueue->indexPath())
            mySelectRowForTableView(*table, ToUiIndexPath(*queued), true, ui::TableViewScrollPosition::None);
    }
    if (validateCurIndexPath())
        mySelectRowForTableView(*table, ToUiIndexPath(mCurrentIndexPath), true, ui::TableViewScrollPosition::None);
}

// Finds a file by its full path and tries `preferred` first, because a playlist may hold a song
// twice. In the list A, B, A a search for A gives row 2 if that was preferred, and row 0 without a
// preference. An empty path, as with no file loaded, matches nothing.
std::optional<int> OnePlaylistViewController::rowOfFile(const ui::TableView& table, const std::string& fullPath,
                                                        std::optional<int> preferred) const
{
    const auto& list = getCurrentListForTableView(table);
    auto holds = [&](int row) { return row >= 0 && size_t(row) < list.size() && DocumentsFullPath(list[size_t(row)]) == fullPath; };
    if (fullPath.empty()) return std::nullopt;
    if (preferred && holds(*preferred)) return preferred;
    for (int row = 0; row < static_cast<int>(list.size()); ++row)
        if (holds(row)) return row;
    return std::nullopt;
}

// Acts only while the engine plays from this playlist; otherwise the loaded file says nothing
// about this list. If the song is not in the table, the current row stays as it was.
void OnePlaylistViewController::followLoadedSong(const ui::TableView& table)
{
    if (!mySynthEngine || mySynthEngine->playlistOwner() != this) return;
    // The current row is kept when it holds the song (a playlist may name a song twice).
    const bool rowOfTable = isOwnTable(table) != mbCurIndexPathBelongsToSearchTableView;
    const auto row = rowOfFile(table, mySynthEngine->pathToCurrentFile(), rowOfTable ? std::optional(mCurrentIndexPath.row) : std::nullopt);
    if (!row) return;
    mCurrentIndexPath = {0, *row};
    mbCurIndexPathBelongsToSearchTableView = !isOwnTable(table);
}

// Needs a queue object, so callers test gFileInQueue first. The old row is a useful hint only if
// it belongs to the same table. A file that is not in this table is passed on without a row but
// stays queued for the table given here.
void OnePlaylistViewController::followQueuedFile(const ui::TableView& table)
{
    QueuedRowTableView& queueTable = queueTableFor(table);
    const auto queued = gFileInQueue->indexPath();
    const bool sameTable = queued && gFileInQueue->tableView() == &queueTable;
    const auto row = rowOfFile(table, gFileInQueue->filePath(), sameTable ? std::optional(queued->row) : std::nullopt);
    gFileInQueue->followFile(row ? std::optional(IndexPath{0, *row}) : std::nullopt, &queueTable);
}

// ------------------------------------------------------------------ taps

std::optional<ui::IndexPath> OnePlaylistViewController::willDeselectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    // Decides whether a tap may take the highlight off a row; an empty result refuses. In a queue
    // mode a tap on the waiting row takes it out of the queue, and the current row keeps its
    // highlight while this playlist owns the engine.
    const bool queueMode = IsQueueSongEndMode();
    const bool owner = mySynthEngine && mySynthEngine->playlistOwner() == this;
    if (!isEditing() && queueMode) {
        if (gFileInQueue && gFileInQueue->controller() == this && gFileInQueue->tableView() == &queueTableFor(tv) &&
            gFileInQueue->indexPath() == ToEngineIndexPath(ip)) {
            gFileInQueue->nilifyAll();
            return ip;
        }
        if (ToEngineIndexPath(ip) == mCurrentIndexPath && owner) return std::nullopt;
        return ip;
    }
    // Reached in a queue mode only during editing, where any row may lose its highlight.
    if (queueMode) return ip;
    if (ToEngineIndexPath(ip) == mCurrentIndexPath) return std::nullopt;
    return ip;
}

void OnePlaylistViewController::didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    // Rows do not load songs during editing, so the highlight of the tap is taken back at once.
    if (isEditing()) {
        tv.deselectRowAtIndexPath(ip, true);
        return;
    }
    mbFirstSongSelected = true;
    const ui::IndexPath current = ToUiIndexPath(mCurrentIndexPath);
    if (IsQueueSongEndMode() && mySynthEngine && mySynthEngine->isPlaying() && gFileInQueue) {
        // The song goes on; the tapped row waits, blinking, for its end or for next.
        const auto& list = getCurrentListForTableView(tv);
        const auto path = size_t(ip.row) < list.size() ? DocumentsFullPath(list[size_t(ip.row)]) : std::nullopt;
        gFileInQueue->queueTappedRow(ToEngineIndexPath(ip), path.value_or(""), &queueTableFor(tv), this);
        // If the song that plays comes from elsewhere, the current row here is just an old
        // position and loses its highlight. Otherwise it stays lit beside the queued row.
        if (mySynthEngine->playlistOwner() != this && !(ip == current)) tv.deselectRowAtIndexPath(current, true);
        return;
    }
    if (!(ip == current)) tv.deselectRowAtIndexPath(current, true);
    if (gFileInQueue) gFileInQueue->end(this);
    DeselectRowsOtherThan(tv, ip);
    selectNewMIDIFileAtIndexPath(ToEngineIndexPath(ip));
    // Set after the loading, because selectNewMIDIFileAtIndexPath can set the flag too and the
    // tapped table must have the last word.
    if (mbIsSearching) mbCurIndexPathBelongsToSearchTableView = !isOwnTable(tv);
}

// ------------------------------------------------------------------ loading

void OnePlaylistViewController::showLoadedSongAsCurrent()
{
    // Puts the highlight back on the song that is really loaded, after a load that did not go
    // ahead. It goes by file path, as the rows may have moved while a question was open. If the
    // song is not in this list, nothing stays highlighted.
    ui::TableView* table = currentTableView();
    if (!table || !mySynthEngine) return;
    DeselectAllRows(*table, true);
    const auto row = rowOfFile(*table, mySynthEngine->pathToCurrentFile(), std::nullopt);
    if (!row) return;
    mCurrentIndexPath = {0, *row};
    mySelectRowForTableView(*table, ToUiIndexPath(mCurrentIndexPath), true, ui::TableViewScrollPosition::None);
}

// Loads the song of a row in the current list and returns true only when the engine has taken it.
// False can also mean that the question about unsaved edits is still open; its answer then goes on
// through loadRowAndSelect.
bool OnePlaylistViewController::selectNewMIDIFileAtIndexPath(IndexPath row)
{
    try {
        const IndexPath before = mCurrentIndexPath;
        // Set first because validateCurIndexPath tests this member and not the argument.
        mCurrentIndexPath = {0, row.row};
        if (!mySynthEngine) return false;
        if (!validateCurIndexPath()) {
            mySynthEngine->stop();
            return false;
        }
        if (mbIsSearching && gFileInQueue && gFileInQueue->tableView()) mbCurIndexPathBelongsToSearchTableView = true;
        const int tappedRow = mCurrentIndexPath.row;
        // A copy and not a reference: settling the edits can reload or change the list while the
        // entry is still needed for "Recently Played".
        const std::string entry = getCurrentList()[size_t(tappedRow)];
        const auto path = DocumentsFullPath(entry);
        if (!path) {
            mySynthEngine->stop();
            ShowOKAlert(fnd::Localized("Failed to load file."), fnd::MakeValidUtf8(entry));
            return false;
        }
        // The list may change while the question waits: the answer finds the tapped song by its path.
        const bool settled = SettleUnsavedEditsFor<OnePlaylistViewController>(*this, kPlaylistSaveEditsAlertTag,
                                                                              [tapped = *path, tappedRow](OnePlaylistViewController& playlist, bool goOn) {
            const ui::TableView* table = playlist.currentTableView();
            // The tapped row is tried first, so the right copy of a repeated song is loaded if it
            // has not moved. If the song has left the list meanwhile, the loaded one becomes
            // current again.
            const auto row = goOn && table ? playlist.rowOfFile(*table, tapped, tappedRow) : std::nullopt;
            if (row)
                playlist.loadRowAndSelect(*row);
            else
                playlist.showLoadedSongAsCurrent();
        }, SettlingFor::AnotherSong);
        if (!settled) {
            // Until the answer the song with its edits stays, and its row current.
            mCurrentIndexPath = before;
            // The restored row may be out of date if the list changed, so the loaded song is
            // looked up once more.
            if (const ui::TableView* table = currentTableView()) followLoadedSong(*table);
            return false;
        }
        // A save above may have reloaded the list, which makes the loaded song's row current again.
        mCurrentIndexPath = {0, tappedRow};
        if (!mySynthEngine->loadMidiFile(*path, this)) return false;
        // Reached only after a successful load, so a file that failed is neither listed nor
        // counted for random play. Songs played from "Recently Played" itself are not added to it
        // again.
        if (!mbIsRecentlyPlayedList) RecentlyPlayed::addFile(entry, gRecentlyPlayedListAddFileFirst);
        mRandomFilesSet.insert(mCurrentIndexPath.row);
        if (gSelectionStartsPlayback) {
            mySynthEngine->pauseContinue();
            handleAutoSwitchView();
        }
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "OnePlaylistViewController: loading row %d: %s\n", row.row, e.what());
        return false;
    }
}

// Takes the highlight off the old row before the load changes mCurrentIndexPath. The table is
// asked for again afterwards, and the new row is lit and scrolled to the middle only if the song
// was loaded.
bool OnePlaylistViewController::loadRowAndSelect(int row)
{
    ui::TableView* table = currentTableView();
    if (table) table->deselectRowAtIndexPath(ToUiIndexPath(mCurrentIndexPath), true);
    if (!selectNewMIDIFileAtIndexPath({0, row})) return false;
    if ((table = currentTableView()))
        mySelectRowForTableView(*table, ToUiIndexPath(mCurrentIndexPath), true, ui::TableViewScrollPosition::Middle);
    return true;
}

bool OnePlaylistViewController::loadNextMidiFile()
{
    if (isEditing()) return false;
    const int count = static_cast<int>(getCurrentList().size());
    if (count == 0) return false;
    // Goes round at the end: in a list of 5, row 4 leads to 5, which is past the end, and so to
    // row 0. With one song the same song is loaded again.
    const int row = mCurrentIndexPath.row + 1;
    return loadRowAndSelect(row >= count ? 0 : row);
}

bool OnePlaylistViewController::loadPrevioustMidiFile()
{
    if (isEditing()) return false;
    const int count = static_cast<int>(getCurrentList().size());
    if (count == 0) return false;
    const int row = mCurrentIndexPath.row - 1;
    // Goes round at the start: row 0 leads to -1 and so to the last row. A current row left far
    // past the end, such as 9 in a list of 5, also leads to the last row.
    return loadRowAndSelect(row < 0 || row >= count ? count - 1 : row);
}

// Draws rows until one is found that mRandomFilesSet does not hold. Each successful load adds its
// row there, so songs do not repeat within a round. Fewer than two songs leave nothing to choose
// from.
bool OnePlaylistViewController::randomlyLoadMidiFile()
{
    if (isEditing()) return false;
    const int count = static_cast<int>(getCurrentList().size());
    if (count < 2) return false;
    if (!mbRandomSeeded) {
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        mbRandomSeeded = true;
    }
    int row = 0;
    for (int draw = 0; draw < kMaxRandomDraws; ++draw) {
        row = std::rand() % count;
        if (!mRandomFilesSet.count(row)) break;
    }
    // Every song has been played once: the cycle starts again with this one.
    if (mRandomFilesSet.size() >= static_cast<size_t>(count - 1)) mRandomFilesSet.clear();
    return loadRowAndSelect(row);
}

// ------------------------------------------------------------------ shrink mode

bool OnePlaylistViewController::savePreviousIndexPathAndReturnShrinkMode()
{
    // Must be called before the current row moves on, because deletePreviousSongIfInShrinkMode
    // later deletes the row remembered here.
    mPreviousIndexPath = mCurrentIndexPath;
    return mbShrinkPlaylist;
}

// Removes the song remembered by savePreviousIndexPathAndReturnShrinkMode. With previous row 2 and
// current row 3, the current row becomes 2; after a wrap from row 4 to row 0 it stays 0. During a
// search nothing is deleted, since the remembered row may count in the results and not in the
// playlist.
void OnePlaylistViewController::deletePreviousSongIfInShrinkMode()
{
    if (mbIsSearching || !mbShrinkPlaylist) return;
    try {
        auto& list = files();
        const int previous = mPreviousIndexPath.row;
        if (previous < 0 || static_cast<size_t>(previous) >= list.size()) return;
        list.erase(list.begin() + previous);
        savePlaylistAndMirror();
        if (list.empty() && mySynthEngine && mySynthEngine->playlistOwner() == this) mySynthEngine->setPlaylistOwner(nullptr);
        // The current song keeps its entry (the rows are numbered again).
        if (previous < mCurrentIndexPath.row && mCurrentIndexPath.row > 0) --mCurrentIndexPath.row;
        if (mTable) mTable->reloadData();
        // Comes after the correction of the current row, which serves as the first guess when the
        // loaded song stands in the list twice.
        reselectValidTableViewRows();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "OnePlaylistViewController: shrink mode: %s\n", e.what());
    }
}

// ------------------------------------------------------------------ row editing

bool OnePlaylistViewController::canEditRowAtIndexPath(ui::TableView& tv, ui::IndexPath) { return isOwnTable(tv); }

// Rows of the results table cannot be moved or deleted, because their numbers do not match places
// in the playlist.
bool OnePlaylistViewController::canMoveRowAtIndexPath(ui::TableView& tv, ui::IndexPath) { return isOwnTable(tv); }

bool OnePlaylistViewController::supportsSwipeToDelete(ui::TableView& tv) { return isOwnTable(tv); }

void OnePlaylistViewController::commitEditingStyle(ui::TableView& tv, ui::TableViewCellEditingStyle style, ui::IndexPath ip)
{
    if (style != ui::TableViewCellEditingStyle::Delete || !isOwnTable(tv)) return;
    try {
        auto& list = files();
        if (ip.row < 0 || static_cast<size_t>(ip.row) >= list.size()) return;
        // The remaining cells keep their old numbers after the animation. This flag makes
        // didEndEditingRowAtIndexPath reload them when the editing ends.
        mbDidMoveOrDeleteSong = true;
        list.erase(list.begin() + ip.row);
        // On the disk at once, as the list of playlists keeps its own changes.
        savePlaylistAndMirror();
        if (list.empty() && mySynthEngine && mySynthEngine->playlistOwner() == this) mySynthEngine->setPlaylistOwner(nullptr);
        // The current song keeps its entry.
        if (ip.row < mCurrentIndexPath.row) --mCurrentIndexPath.row;
        // The list has to be one shorter before the table removes the row, since the table
        // compares its row count with the data source.
        tv.deleteRowsAtIndexPaths({ip}, ui::TableViewRowAnimation::Fade);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "OnePlaylistViewController: deleting row %d: %s\n", ip.row, e.what());
    }
}

// The target row counts in the list as it is after the song was taken out, so erasing first and
// inserting second needs no correction: moving row 0 of A, B, C, D to row 2 gives B, C, A, D. Rows
// outside the list are ignored.
void OnePlaylistViewController::moveRowAtIndexPath(ui::TableView&, ui::IndexPath from, ui::IndexPath to)
{
    auto& list = files();
    if (from.row < 0 || to.row < 0 || static_cast<size_t>(from.row) >= list.size() || static_cast<size_t>(to.row) >= list.size())
        return;
    std::string moved = std::move(list[size_t(from.row)]);
    list.erase(list.begin() + from.row);
    list.insert(list.begin() + to.row, std::move(moved));
    savePlaylistAndMirror();
    mbDidMoveOrDeleteSong = true;
    // The current song keeps its entry.
    int& current = mCurrentIndexPath.row;
    // The moved song takes the current row along. In the example above a current row 1 becomes 0,
    // as the gap closes before it; moving row 3 to row 0 would turn 1 into 2.
    if (current == from.row)
        current = to.row;
    else if (from.row < current && to.row >= current)
        --current;
    else if (from.row > current && to.row <= current)
        ++current;
}

void OnePlaylistViewController::didEndEditingRowAtIndexPath(ui::TableView&, ui::IndexPath)
{
    // Saved as they were made; the rows are numbered again.
    if (!mbDidMoveOrDeleteSong) return;
    // Cleared before the reload, so a second call for the same edit, from the table or from
    // editAction, does no more work.
    mbDidMoveOrDeleteSong = false;
    if (mTable) mTable->reloadData();
    reselectValidTableViewRows();
}

// ------------------------------------------------------------------ sorting

void OnePlaylistViewController::sortPlaylist()
{
    // Sorts the list in memory and leaves saving and reloading to the callers.
    auto& list = files();
    // The current row stays with its song wherever the new order puts it
    // (unless it is a row of the search results, which keep their order).
    const int row = mCurrentIndexPath.row;
    // Comparing addresses tells whether the current row counts in the playlist itself or in the
    // search results. The row is also checked against the size before it is used.
    const bool follows = &getCurrentList() == &list && row >= 0 && static_cast<size_t>(row) < list.size();
    // The text is copied because the sort moves the entries about. Afterwards the first equal
    // entry becomes current, so with a repeated song it may be the other copy, which names the
    // same file.
    const std::string current = follows ? list[static_cast<size_t>(row)] : std::string();
    SortPlaylistEntries(list, gPlayListSortType, gFileDisplayType, DocumentsSongReader());
    if (!follows) return;
    if (auto it = std::find(list.begin(), list.end(), current); it != list.end())
        mCurrentIndexPath.row = static_cast<int32_t>(it - list.begin());
}
