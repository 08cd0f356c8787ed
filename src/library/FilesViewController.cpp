// The file browser's construction, life cycle and notifications, row
// selection with the current and the queued row, and the hand-off of a song
// to the engine with the save-edits rule.

#include "library/FilesViewController.h"

#include "engine/EngineNotifications.h"
#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/Transport.h"
#include "library/CloudPlaylistMirror.h"
#include "library/FileInQueue.h"
#include "library/FilesAddModeOwner.h"
#include "library/MoveFilesViewController.h"
#include "library/RecentlyPlayed.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Window.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "shell/UnsavedEdits.h"
#include "songmodel/MidiFileProbe.h"
#include "songmodel/MusicNames.h"
#include "util/SandboxPaths.h"
#include "util/SimpleAlerts.h"

#include <cstdio>
#include <exception>

namespace {

// A tap arrives in didSelectRowAtIndexPath, which opens a folder, queues the row behind the
// playing song, or wraps a load in a callback for loadChosenSong. That load runs through
// selectNewMIDIFileAtIndexPath, which settles unsaved edits first, and ends in loadCurrentRow,
// where the engine gets the file's path. mCurrentIndexPath ties the steps together, but an index
// goes stale when a list is read again, so followLoadedSong and followQueuedFile find their rows
// anew by file path. Observers registered in viewDidLoad feed engine and model changes into that
// same reselection, and the destructor takes back the pointers to this browser held by the queue,
// the engine and open alerts.
const gfx::Color kBarTint = gfx::Color::rgba(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1);
constexpr int32_t kWhereToStartFirstNote = 1;

// A value put back when the scope ends, whatever way it ends.
template <typename T> class Restore {
public:
    Restore(T& value, T during) : mValue(value), mSaved(value) { mValue = during; }
    ~Restore() { mValue = mSaved; }
    // A copy would write the saved value back a second time, at the end of its own scope, so
    // copying is ruled out. The value referred to must outlive the object.
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    T& mValue;
    T mSaved;
};

} // namespace

FilesViewController::FilesViewController() : FilesViewController(DocumentsDirectoryPath()) {}

// An empty weak pointer counts as expired, so a browser made this way gets m_mode 0.
FilesViewController::FilesViewController(std::string currentPath)
    : FilesViewController(std::move(currentPath), std::weak_ptr<FilesAddModeOwner>{})
{
}

FilesViewController::FilesViewController(std::string currentPath, std::weak_ptr<FilesAddModeOwner> owner)
    : FilesViewControllerBase(std::move(currentPath))
{
    // The mode is settled once, from whether the owner is alive now. An owner that goes away later
    // leaves m_mode at 1, which is why later uses of m_theOwner lock it and check the result.
    m_mode = owner.expired() ? 0 : 1;
    m_theOwner = std::move(owner);
    if (mAppDelegate) mySynthEngine = mAppDelegate->mySynthEngine();
    // The root browser shares the application's model when there is one. A subfolder, or a root
    // made before that model exists, reads its folder into a model of its own.
    if (mbIsRootFolder && mAppDelegate && mAppDelegate->filesDataModel())
        setFilesDataModel(mAppDelegate->filesDataModel(), false);
    else
        setFilesDataModel(ORVFilesDataModel::initWithPath(mCurrentPath), true);
}

FilesViewController::~FilesViewController()
{
    // The list holds weak pointers, so alerts already gone are skipped. One still open can outlive
    // this browser and must not call back into it.
    for (const auto& weak : mOpenAlerts)
        if (auto alert = weak.lock()) alert->setDelegate(nullptr);
    // A screen that goes while it searches (its back button) leaves the count
    // of searching screens; one that goes with the main screen has no count to leave.
    OrvantaAppDelegate* app = OrvantaAppDelegate::shared();
    // This compares addresses only and never follows mOrvantaViewController, which may already be
    // gone when the application is closing. The call in the next step is made only once the
    // pointer is known to be the live main screen.
    const bool mainScreenLives = app && app->viewController().get() == mOrvantaViewController;
    if (mbIsSearching && mOrvantaViewController && mainScreenLives) mOrvantaViewController->setIsInSearchMode(false);
    // Without animation the header is cleared at once, so no completion is left to run after the
    // browser has gone.
    destroySearchBarAndControllerAnimated(false);
    if (mDeactivateSearchTimer) mDeactivateSearchTimer->invalidate();
    if (mDocumentsCheckTimer) mDocumentsCheckTimer->invalidate();
    // The handlers capture this as a plain pointer, so they are dropped before the members they
    // use are destroyed.
    mObservations.clear();
    // The queue is global and outlives the browser, and its table pointer can point at
    // mOwnQueueTable or mResultsQueueTable inside this object. A queue that belongs to another
    // browser is left alone.
    if (gFileInQueue && gFileInQueue->controller() == this) {
        gFileInQueue->setController(nullptr);
        gFileInQueue->setTableView(nullptr);
        gFileInQueue->setIndexPath(std::nullopt);
    }
    // Another browser may have taken over the playlist since, and its ownership must stay.
    if (mySynthEngine && mySynthEngine->playlistOwner() == this) mySynthEngine->setPlaylistOwner(nullptr);
}

// ------------------------------------------------------------------ view

void FilesViewController::viewDidLoad()
{
    FilesViewControllerBase::viewDidLoad();
    mOwnQueueTable.setTable(mTable);
    setTitle(mbIsRootFolder ? fnd::Localized("All MIDI Files") : fnd::MakeValidUtf8(fnd::LastPathComponent(mCurrentPath)));
    if (isAddMode()) {
        if (!ui::Device::current().isPad())
            navigationItem().setRightBarButtonItem(
                ui::BarButtonItem::system(ui::BarButtonSystemItem::Done, [this](ui::BarButtonItem&) { doneAction(); }));
        auto search = mAppDelegate ? mAppDelegate->searchFilesDataModel() : nullptr;
        // The added marks sit on the entries, which live as long as their model, so marks from an
        // earlier use of the picker would still show. The model chosen here is the same one a
        // search would read.
        ORVFilesDataModel* cleared = gSearchInEveryFolder && search ? search.get() : mFilesDataModel.get();
        if (cleared)
            for (auto& [title, section] : cleared->dictionaryOfFiles())
                for (const auto& entry : section) entry->setIsAdded(false);
    } else {
        if (ui::NavigationController* navigation = navigationController()) {
            navigation->navigationBar().setBarTintColor(kBarTint);
            navigation->navigationBar().setTranslucent(false);
        }
        configureLeftNavigationBarButtons();
        // viewWillAppear uses this flag up on the first appearance, and a search model
        // notification that comes earlier clears it too.
        mbDisableSearchButtonFirstTimeInViewWillAppear = true;
        mbSupportsMultipleSelection = true;
        // The current row and the queued row have to be selected at the same time, which single
        // selection could not show.
        mTable->setAllowsMultipleSelection(true);
    }
    // While editing, a tap chooses the file or folder to rename, so taps must still reach
    // didSelectRowAtIndexPath.
    mTable->setAllowsSelectionDuringEditing(true);
    observeNotifications();
    setupForSearch();
}

// The song picker subscribes only to the last two notifications. It takes no part in engine
// changes, automatic view switching or search model scans.
void FilesViewController::observeNotifications()
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    auto observe = [&](const char* name, std::function<void(const fnd::Notification&)> handler) {
        mObservations.push_back(center.addObserver(name, nullptr, std::move(handler)));
    };
    if (!isAddMode()) {
        if (mySynthEngine)
            mObservations.push_back(mySynthEngine->addObserver("playing", [this](const fnd::KeyValueChange&) {
                if (!isEditing()) {
                    // Outside editing the edit button follows the engine: off while a song plays,
                    // on when it stops.
                    enableEditButton(!mySynthEngine->isPlaying());
                    return;
                }
                // Rows can be deleted only while nothing plays: their delete controls follow.
                mTable->reloadRowsAtIndexPaths(mTable->indexPathsForVisibleRows());
            }));
        // A song loaded from a playlist, a hand-over or a media key is the one this list shows and acts on.
        if (mySynthEngine)
            mObservations.push_back(mySynthEngine->addObserver("filename", [this](const fnd::KeyValueChange&) {
                // The engine can change songs before this browser's view is loaded, when there is
                // no list yet to select in.
                if (!isViewLoaded()) return;
                showLoadedSongAsCurrent();
                updateAddAndExportButtons();
            }));
        observe(kDocumentsChangedNotification, [this](const fnd::Notification&) { kqueueFiredNotification(); });
        observe(kAutoSwitchViewNotification, [this](const fnd::Notification&) { handleAutoSwitchView(); });
        observe(kHideKeyboardIfVisibleNotification, [this](const fnd::Notification&) { hideKeyboardIfVisible(); });
        observe(kFilesViewLeftNavBarButtonsChanged, [this](const fnd::Notification&) { configureLeftNavigationBarButtons(); });
        observe(kSearchFilesDataModelNotification, [this](const fnd::Notification& n) {
            enableSearchButtonNotification(n.userInfo.toInteger(1) != 0);
        });
        observe(kFilesDataModelUpdatedNotification,
                [this](const fnd::Notification& n) { filesDataModelUpdatedNotification(n.object); });
    }
    observe(kReloadTableViewNotification, [this](const fnd::Notification&) { reloadTableViewNotification(); });
    observe(kUpdateFilesViewForFileAfterSaving, [this](const fnd::Notification& n) {
        if (const std::string* file = n.userInfo.asString()) updateFilesViewForFileAfterSavingNotification(*file);
    });
}

void FilesViewController::viewWillAppear(bool animated)
{
    FilesViewControllerBase::viewWillAppear(animated);
    if (isAddMode()) return;
    // The bar also takes its editing form while files wait to be moved, so that it is right in
    // each folder the person opens on the way to the destination.
    configureRightNavigationBarButtonsIsEditing(MoveFilesViewController::haveFilesToMove() || isEditing());
    // Only the root browser does this, and only once. If the scan has already reported through
    // enableSearchButtonNotification, the flag is down and the button keeps the state set there.
    if (mbIsRootFolder && mbDisableSearchButtonFirstTimeInViewWillAppear && mAppDelegate &&
        mAppDelegate->searchFilesDataModel()) {
        mbDisableSearchButtonFirstTimeInViewWillAppear = false;
        // The search model's first background scan runs; its end enables the button again.
        if (mAppDelegate->searchFilesDataModel()->isScanningInBackground()) enableSearchButton(false);
    }
    if (validateCurIndexPath()) mySelectRowForTableView(*mTable, *mCurrentIndexPath, true, ui::TableViewScrollPosition::None);
}

// Runs after a load that starts playback as well as on the notification. The keyboard is hidden
// only when the main screen reports that it did switch.
void FilesViewController::handleAutoSwitchView()
{
    if (isAddMode() || gAutoShowView == 0 || !mOrvantaViewController) return;
    if (mOrvantaViewController->publicAutoSwitchViewIfNeeded()) hideKeyboardIfVisible();
}

void FilesViewController::doneAction()
{
    if (auto owner = m_theOwner.lock()) owner->handleDismissedModalViewController();
}

// Before the view is loaded there is no table, and the answer is then false.
bool FilesViewController::isEditing() const { return mTable && mTable->isEditing(); }

// ------------------------------------------------------------- notifications

void FilesViewController::filesDataModelUpdatedNotification(const void* model)
{
    const auto search = mAppDelegate ? mAppDelegate->searchFilesDataModel() : nullptr;
    if (mbIsSearching) {
        // The notification carries the model as a bare address, so it is only compared. The choice
        // of source matches the one in createFilteredDictOfFiles, so the results are rebuilt only
        // when the list they came from has changed.
        const void* source = gSearchInEveryFolder && search ? static_cast<const void*>(search.get()) : mFilesDataModel.get();
        if (model == source) {
            // This also empties mSearchKeys, which makes filterResults build its keys from the new
            // entries instead of matching the old ones.
            createFilteredDictOfFiles();
            // The search typed stays applied to what was read (a rename, a sequence name saved).
            if (mSdc) filterResults(mSdc->searchBar()->text());
        }
    }
    // Browsers for other folders post the same notification for their own models. Only this
    // folder's model and the search model lead to a reload here.
    if (model != mFilesDataModel.get() && (!search || model != search.get())) return;
    reloadShownList();
}

// Files added or removed shift the rows, so after the reload the current and queued rows are found
// by path and not by their old indexes.
void FilesViewController::reloadShownList()
{
    showWhetherTheFolderCouldBeRead();
    if (ui::TableView* table = currentTableView()) table->reloadData();
    reselectValidTableViewRows();
}

void FilesViewController::reloadTableViewNotification()
{
    // Under a search nothing is lost by returning, because searchDisplayControllerDidEndSearch
    // reloads the folder's list itself.
    if (isAddMode() || mbIsSearching) return;
    mTable->reloadData();
    reselectValidTableViewRows();
}

void FilesViewController::updateFilesViewForFileAfterSavingNotification(const std::string& fileName)
{
    if (gDisplayBPMKeySignature == 0 || isAddMode() || mbIsSearching) return;
    // Only the name is compared, so a saved file that this folder does not list ends the update
    // here.
    const auto row = myIndexPathForFileInDictOfFiles(fileName);
    if (!row) return;
    const Section& entries = fileArrayForTableView(*mTable, row->section);
    NamePlusAdd& entry = *entries[static_cast<size_t>(row->row)];
    MidiFileInfo info;
    info.requested = kMidiInfoTempo | kMidiInfoKey;
    // The found bits decide what is replaced: a file without a tempo or key leaves the text shown
    // so far. Tempo is held in hundredths, so 12000 stands for 120 BPM.
    if (ScanMidiFileInfo(completeFileNameFromNamePlusAdd(entry, false).c_str(), info)) {
        if (info.found & kMidiInfoTempo) entry.setBpm(std::to_string(info.tempo / 100) + " BPM");
        if (info.found & kMidiInfoKey) entry.setKey(KeySignatureName(info.sharps, info.minor));
    }
    mTable->reloadData();
    reselectValidTableViewRows();
}

// ------------------------------------------------------------------ rows

ui::TableView* FilesViewController::currentTableView() const
{
    if (mSearchTableIsDisplayed)
        if (auto results = mResultsQueueTable.table()) return results.get();
    return mTable.get();
}

QueuedRowTableView& FilesViewController::queueTableFor(const ui::TableView& table)
{
    return isOwnTable(table) ? mOwnQueueTable : mResultsQueueTable;
}

// This names the folder's own list even during a search; rows among the results are queued through
// queueTableFor instead.
QueuedRowTable* FilesViewController::ownerTableView() const
{
    return const_cast<QueuedRowTableView*>(&mOwnQueueTable);
}

// Moves the current row to the nearest usable one at or before it. With sections of 2, 0 and 0
// rows and current row 4 of section 1, the row drops to -1, the section steps back to 0 and the
// result is row 1 of section 0. Section 0 wraps to the last one.
bool FilesViewController::validateCurIndexPath()
{
    if (!mFilesDataModel || !mCurrentIndexPath) return false;
    const int sections = mFilesDataModel->numSections();
    int section = std::clamp(mCurrentIndexPath->section, 0, sections - 1);
    int row = mCurrentIndexPath->row;
    bool moved = section != mCurrentIndexPath->section;
    auto count = [&](int s) { return static_cast<int>(fileArrayForSection(s).size()); };
    for (int budget = sections; !(row >= 0 && row < count(section));) {
        moved = true;
        if (row >= count(section)) row = count(section) - 1;
        if (row < 0) {
            section = section == 0 ? sections - 1 : section - 1;
            row = count(section) - 1;
            // Each step back to another section costs one, so once every section has proved empty
            // the loop ends. The stored index is then left as it was.
            if (--budget <= 0) return false;
        }
    }
    if (moved) mCurrentIndexPath = ui::IndexPath{section, row};
    return true;
}

// The engine's loaded path is the authority here. With no song loaded, or one this list does not
// hold, the current row becomes empty. The first-song flag is only raised here;
// didDeselectRowAtIndexPath lowers it.
void FilesViewController::followLoadedSong()
{
    const ui::TableView* table = currentTableView();
    const bool loaded = mySynthEngine && mySynthEngine->isFileLoaded();
    mCurrentIndexPath = table && loaded ? rowOfFile(*table, mySynthEngine->pathToCurrentFile()) : std::nullopt;
    mbCurIndexPathBelongsToSearchTableView = mCurrentIndexPath && table && !isOwnTable(*table);
    if (mCurrentIndexPath) mbFirstSongSelected = true;
}

// An index out of range gives false as well, so false alone does not prove that the row is a file.
bool FilesViewController::isSectionAndRowAFolderForTableView(const ui::TableView& table, int section, int row) const
{
    if (!mFilesDataModel || section < 0 || section >= mFilesDataModel->numSections()) return false;
    const Section& entries = fileArrayForTableView(table, section);
    return row >= 0 && static_cast<size_t>(row) < entries.size() && entries[static_cast<size_t>(row)]->isFolder();
}

void FilesViewController::mySelectRowForTableView(ui::TableView& table, ui::IndexPath row, bool animated,
                                                  ui::TableViewScrollPosition position)
{
    // Until a song has been chosen or found loaded, nothing is highlighted. Callers that want a
    // selection must raise the flag first, directly or through followLoadedSong.
    if (!mbFirstSongSelected) return;
    // The last argument is true when the folder's list lies under an active search, and the list
    // then keeps its scroll position.
    SelectListRow(table, row, animated, position, "FilesViewController", mbIsSearching && isOwnTable(table));
}

void FilesViewController::reselectValidTableViewRows()
{
    ui::TableView* table = currentTableView();
    if (!table) return;
    // This has to come first: it sets both the current row and the flag that
    // mySelectRowForTableView checks.
    followLoadedSong();
    if (mbSupportsMultipleSelection && gFileInQueue && gFileInQueue->controller() == this) {
        followQueuedFile(*table);
        // The queued row is selected without scrolling, so that the current row below decides what
        // the list scrolls to.
        if (const auto queued = gFileInQueue->indexPath())
            table->selectRowAtIndexPath(ToUiIndexPath(*queued), true, ui::TableViewScrollPosition::None);
    }
    if (validateCurIndexPath()) mySelectRowForTableView(*table, *mCurrentIndexPath, true, ui::TableViewScrollPosition::Middle);
}

// The caller must have checked that gFileInQueue exists. A queued file absent from this table is
// passed on as an empty row, together with the table it was looked up in.
void FilesViewController::followQueuedFile(const ui::TableView& table)
{
    const auto row = rowOfFile(table, gFileInQueue->filePath());
    gFileInQueue->followFile(row ? std::optional(ToEngineIndexPath(*row)) : std::nullopt, &queueTableFor(table));
}

// Takes a bare file name without a folder and searches the table of the folder's own list,
// returning the first match.
std::optional<ui::IndexPath> FilesViewController::myIndexPathForFileInDictOfFiles(const std::string& name) const
{
    if (!mFilesDataModel || !mTable) return std::nullopt;
    for (int s = 0; s < mFilesDataModel->numSections(); ++s) {
        const Section& entries = fileArrayForTableView(*mTable, s);
        for (size_t r = 0; r < entries.size(); ++r)
            if (entries[r]->fileName() == name) return ui::IndexPath{s, static_cast<int32_t>(r)};
    }
    return std::nullopt;
}

ui::TableViewCellEditingStyle FilesViewController::editingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath)
{
    return isAddMode() ? ui::TableViewCellEditingStyle::None : ui::TableViewCellEditingStyle::Delete;
}

// The table asks again when the "playing" observer reloads the visible rows, so the delete
// controls come and go with playback.
bool FilesViewController::canEditRowAtIndexPath(ui::TableView&, ui::IndexPath)
{
    return !isAddMode() && !(mySynthEngine && mySynthEngine->isPlaying());
}

// An empty result refuses the deselection. With multiple selection a second tap on a selected row
// would clear it, so this is where the current song's row is kept highlighted.
std::optional<ui::IndexPath> FilesViewController::willDeselectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    if (!mbSupportsMultipleSelection) return ip;
    const bool queueMode = IsQueueSongEndMode();
    if (!isEditing() && queueMode) {
        if (gFileInQueue && gFileInQueue->controller() == this && gFileInQueue->tableView() == &queueTableFor(tv) &&
            gFileInQueue->indexPath() == ToEngineIndexPath(ip)) {
            // A second tap on the waiting row takes it out of the queue, and its highlight may go.
            gFileInQueue->nilifyAll();
            return ip;
        }
        // The row stays selected only while the engine plays from this browser's list. When
        // another list owns playback the highlight here may be cleared.
        if (ip == mCurrentIndexPath && mySynthEngine && mySynthEngine->playlistOwner() == this) return std::nullopt;
        return ip;
    }
    if (queueMode) return ip;
    if (ip == mCurrentIndexPath) return std::nullopt;
    return ip;
}

void FilesViewController::didDeselectRowAtIndexPath(ui::TableView& tv, ui::IndexPath)
{
    // With multiple selection another row may still be selected, for example the queued one. Only
    // when none is left does the browser count as having no chosen song.
    if (!tv.indexPathsForSelectedRows().empty()) return;
    mbFirstSongSelected = false;
    updateAddAndExportButtons();
}

void FilesViewController::didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath p)
{
    try {
        const Section& entries = fileArrayForTableView(tv, p.section);
        if (p.row < 0 || static_cast<size_t>(p.row) >= entries.size()) return;
        // A shared pointer is taken because loading can lead to the list being read again, after
        // which the section's own reference to the entry could be gone.
        const std::shared_ptr<NamePlusAdd> entry = entries[static_cast<size_t>(p.row)];
        // The origin is kept with the entry, since a result may lie in another folder and its full
        // path is built differently.
        mSelectedRowToRename = TappedRow{entry, !isOwnTable(tv)};
        const bool editing = isEditing();
        if (entry->isFolder()) {
            if (gFileInQueue) gFileInQueue->nilifyAll();
            tv.deselectRowAtIndexPath(p, true);
            if (editing) {
                // A folder's whole name is edited, so an extension left from an earlier file
                // rename must not remain.
                mFileExtension.clear();
                renameFile(entry->fileName());
            } else if (isAddMode()) {
                if (auto owner = m_theOwner.lock())
                    owner->pushNewVCInAddMode(completeFileNameFromNamePlusAdd(*entry, !isOwnTable(tv)));
            } else if (ui::NavigationController* navigation = navigationController()) {
                navigation->pushViewController(
                    ui::ViewController::make<FilesViewController>(completeFileNameFromNamePlusAdd(*entry, !isOwnTable(tv))), true);
            }
            return;
        }
        mbFirstSongSelected = true;
        if (!editing && mbSupportsMultipleSelection && gFileInQueue) {
            if (IsQueueSongEndMode() && mySynthEngine && mySynthEngine->isPlaying()) {
                // The song goes on; the tapped row waits, blinking, for its end or for next.
                gFileInQueue->queueTappedRow(ToEngineIndexPath(p), completeFileNameFromNamePlusAdd(*entry, !isOwnTable(tv)),
                                             &queueTableFor(tv), this);
                // When the playing song comes from another list, this browser's current row is not
                // the one playing and gives up its highlight.
                if (mySynthEngine->playlistOwner() != this) deselectCurrentRowUnless(tv, p);
                updateAddAndExportButtons();
                return;
            }
            deselectCurrentRowUnless(tv, p);
            gFileInQueue->end(this);
            DeselectRowsOtherThan(tv, p);
        }
        // An edit acts on the loaded song: the tapped one loads first unless it is that song.
        const bool tappedIsLoaded = mySynthEngine && mySynthEngine->isFileLoaded() &&
                                    completeFileNameFromNamePlusAdd(*entry, !isOwnTable(tv)) == mySynthEngine->pathToCurrentFile();
        // Loading the same song again would put the save question in the way of a plain rename, so
        // the load is left out.
        const bool skipLoad = editing && tappedIsLoaded;
        if (editing && !skipLoad) deselectCurrentRowUnless(tv, p);
        // An empty function tells loadChosenSong that there is nothing to load. The lambda
        // captures locals by reference, which holds because it is run before loadChosenSong
        // returns.
        std::function<bool()> load;
        if (!skipLoad)
            load = [&] {
                if (!selectNewMIDIFileAtIndexPath(ToEngineIndexPath(p), editing)) return false;
                if (mbIsSearching) mbCurIndexPathBelongsToSearchTableView = !isOwnTable(tv);
                return true;
            };
        loadChosenSong(tv, p, editing, load);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FilesViewController: a tap on row %d of section %d: %s\n", p.row, p.section, e.what());
    }
}

void FilesViewController::loadChosenSong(const ui::TableView& table, ui::IndexPath row, bool toRename,
                                         const std::function<bool()>& load)
{
    // The entry is taken before the load, since a save on the way can refresh the list and shift
    // the rows. A row out of range throws here.
    const std::shared_ptr<NamePlusAdd> entry = fileArrayForTableView(table, row.section).at(size_t(row.row));
    const bool fromResults = !isOwnTable(table);
    if (load) {
        // While editing a tap chooses the song to rename: it loads without playing.
        Restore<bool> starts(gSelectionStartsPlayback, toRename ? false : gSelectionStartsPlayback);
        // A false result also covers a load held up by the save question. The rename is then
        // dropped here, and the answer calls this method again with the same toRename.
        if (!load()) return;
    }
    if (!toRename) return;
    mSelectedRowToRename = TappedRow{entry, fromResults};
    int format = 0;
    // With all files shown, the list can hold files that are not MIDI; one that fails the probe
    // gets no rename prompt.
    if (gShowAllFiles && !ProbeMidiFileFormat(completeFileNameFromNamePlusAdd(*entry, fromResults).c_str(), format)) return;
    // What is edited follows what the list shows: display types 1 and 2 include sequence names,
    // and the others edit the file name, with its extension set aside in mFileExtension.
    if (gFileDisplayType == 1 || gFileDisplayType == 2) {
        editSequenceName(entry->sequenceName(), entry->fileName());
    } else {
        mFileExtension = fnd::PathExtension(entry->fileName());
        renameFile(entry->fileName());
    }
}

void FilesViewController::showLoadedSongAsCurrent()
{
    ui::TableView* table = currentTableView();
    if (!table) return;
    DeselectAllRows(*table, true);
    reselectValidTableViewRows();
}

void FilesViewController::deselectCurrentRowUnless(ui::TableView& table, ui::IndexPath row)
{
    if (mCurrentIndexPath && *mCurrentIndexPath != row) table.deselectRowAtIndexPath(*mCurrentIndexPath, true);
}

// Works on the folder's own list, even during a search, and needs the view to be loaded. False can
// mean that the file is not listed, that the load failed, or that the save question is still open.
bool FilesViewController::showAndLoadFile(const std::string& fullPath)
{
    if (!mTable) return false;
    const auto row = rowOfFile(*mTable, fullPath);
    if (!row) return false;
    if (gFileInQueue) gFileInQueue->nilifyAll();
    DeselectAllRows(*mTable, false);
    // Raised before the load because mySelectRowForTableView does nothing while it is down.
    mbFirstSongSelected = true;
    // Under a search the list keeps its place (SelectListRow).
    if (!mbIsSearching) mTable->scrollToRowAtIndexPath(*row, ui::TableViewScrollPosition::Middle, false);
    if (!selectNewMIDIFileAtIndexPath(ToEngineIndexPath(*row))) return false;
    mySelectRowForTableView(*mTable, *mCurrentIndexPath, false, ui::TableViewScrollPosition::Middle);
    return true;
}

bool FilesViewController::revealAndLoadFile(const std::string& fullPath, bool readListsFirst)
{
    const std::string documents = DocumentsDirectoryPath();
    // The path must lie strictly inside Documents. The check for the slash turns away a neighbour
    // whose name merely starts the same: with "/Docs" as the folder, "/DocsOld/a.mid" fails it.
    if (!mbIsRootFolder || fullPath.size() <= documents.size() + 1 || fullPath.compare(0, documents.size(), documents) != 0 ||
        fullPath[documents.size()] != '/')
        return false;
    ui::NavigationController* navigation = navigationController();
    // Going back to the root first means the folders pushed below form the whole path, whatever
    // was open before.
    if (navigation) navigation->popToRootViewController(false);
    // The file is new to the lists: they read the tree again first.
    auto& center = fnd::NotificationCenter::defaultCenter();
    if (readListsFirst) center.post(kRescanFilesNotificationName, mFilesDataModel.get());
    if (readListsFirst && gSearchInEveryFolder && mAppDelegate && mAppDelegate->searchFilesDataModel())
        center.post(kRescanFilesNotificationName, mAppDelegate->searchFilesDataModel().get());
    FilesViewController* screen = this;
    std::string folder = documents;
    const std::string relative = fullPath.substr(documents.size() + 1);
    // Each pass opens one folder and leaves the file name over. For "A/B/x.mid" it pushes A, then
    // A/B, and x.mid is looked up in the last screen. A file directly in Documents skips the loop
    // and needs no navigation controller.
    for (size_t start = 0, slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1) {
        folder = fnd::AppendingPathComponent(folder, relative.substr(start, slash - start));
        if (!navigation) return false;
        auto next = ui::ViewController::make<FilesViewController>(folder);
        navigation->pushViewController(next, false);
        // Asking for the view loads it now; without a table showAndLoadFile would give up at once.
        next->view();
        screen = next.get();
    }
    return screen->showAndLoadFile(fullPath);
}

// ------------------------------------------------------------------ loading

void FilesViewController::presentQuestion(const std::shared_ptr<MyCustomAlertView>& alert, bool fromWindowRoot)
{
    // Entries for closed alerts are cleared on each new question, which keeps the list short.
    // Those that remain let the destructor detach alerts still open.
    mOpenAlerts.erase(std::remove_if(mOpenAlerts.begin(), mOpenAlerts.end(), [](const auto& w) { return w.expired(); }),
                      mOpenAlerts.end());
    mOpenAlerts.push_back(alert);
    ui::ViewController* root = mAppDelegate && mAppDelegate->window() ? mAppDelegate->window()->rootViewController().get() : nullptr;
    alert->presentWithViewController(root && fromWindowRoot ? *root : static_cast<ui::ViewController&>(*this));
}

void FilesViewController::presentOKAlert(const std::string& title, const std::string& message, std::function<void()> afterOK)
{
    ui::ViewController* root = mAppDelegate && mAppDelegate->window() ? mAppDelegate->window()->rootViewController().get() : nullptr;
    PresentOKAlert(root ? *root : static_cast<ui::ViewController&>(*this), title, message, std::move(afterOK));
}

bool FilesViewController::selectNewMIDIFileAtIndexPath(IndexPath row) { return selectNewMIDIFileAtIndexPath(row, false); }

bool FilesViewController::selectNewMIDIFileAtIndexPath(IndexPath row, bool toRename)
{
    try {
        // The index is stored before it is checked, because validateCurIndexPath works on the
        // member and may move it to a neighbouring row.
        mCurrentIndexPath = ToUiIndexPath(row);
        if (!mySynthEngine) return false;
        if (!validateCurIndexPath()) {
            mySynthEngine->stop();
            return false;
        }
        // A save below reloads the list, which makes the loaded song's row current again.
        const ui::IndexPath target = *mCurrentIndexPath;
        // The list may be read again while the question waits: the answer finds the tapped file by its path.
        const std::string tapped = completeFileNameFromNamePlusAdd(*fileArrayForSection(target.section).at(size_t(target.row)));
        if (mbIsSearching && gFileInQueue && gFileInQueue->tableView()) mbCurIndexPathBelongsToSearchTableView = true;

        // True means that loading can go on at once. Otherwise the lambda runs when the person
        // answers; it captures the path and receives the browser as an argument, so it relies on
        // no row index from before the question.
        const bool settled = SettleUnsavedEditsFor<FilesViewController>(*this, kFilesSaveEditsAlertTag,
                                                                        [tapped, toRename](FilesViewController& browser, bool goOn) {
            const ui::TableView* table = browser.currentTableView();
            const auto row = goOn && table ? browser.rowOfFile(*table, tapped) : std::nullopt;
            // A refusal, or a file that has left the list meanwhile, puts the highlight back on
            // the song that is still loaded.
            if (!row) return browser.showLoadedSongAsCurrent();
            browser.loadChosenSong(*table, *row, toRename, [&] { return browser.loadAndSelect(*row); });
        }, SettlingFor::AnotherSong);
        if (!settled) {
            // Until the answer the song with its edits stays, and its row current.
            followLoadedSong();
            return false;
        }
        // Saving can reload the list, and followLoadedSong then points the member at the old song,
        // so the chosen row is put back before loading.
        mCurrentIndexPath = target;
        return loadCurrentRow();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FilesViewController: loading row %d of section %d: %s\n", row.row, row.section, e.what());
        return false;
    }
}

// Expects mCurrentIndexPath to be set and validated. An index that no longer fits throws from
// at(), which selectNewMIDIFileAtIndexPath catches and reports as a failed load.
bool FilesViewController::loadCurrentRow()
{
    const Section& entries = fileArrayForSection(mCurrentIndexPath->section);
    const std::shared_ptr<NamePlusAdd> entry = entries.at(static_cast<size_t>(mCurrentIndexPath->row));
    if (entry->isFolder()) return false;
    const std::string path = completeFileNameFromNamePlusAdd(*entry);
    bool loaded = false;
    {
        // The picker plays its previews from the first note whatever the setting says. The setting
        // returns when the block ends, even if the load throws.
        Restore<int32_t> start(gWhereToStart, isAddMode() ? kWhereToStartFirstNote : gWhereToStart);
        loaded = mySynthEngine->loadMidiFile(path, this);
    }
    if (!loaded) return false;
    // Only a successful load outside the picker counts as played. The name is stored with its
    // subfolders, so files of the same name in different folders stay apart.
    if (!isAddMode()) RecentlyPlayed::addFile(prependSubfoldersToFilename(*entry), gRecentlyPlayedListAddFileFirst);
    if (gSelectionStartsPlayback || isAddMode()) {
        const double delay = mySynthEngine->delayBeforePlaybackSec();
        // While editing and in the picker the song starts without the configured delay. The delay
        // is zero only around the start call and is put back straight after, so the person's
        // setting survives.
        if (isEditing() || isAddMode()) mySynthEngine->setDelayBeforePlaybackSec(0);
        mySynthEngine->pauseContinue();
        mySynthEngine->setDelayBeforePlaybackSec(delay);
        handleAutoSwitchView();
    }
    return true;
}
