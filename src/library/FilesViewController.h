#pragma once
// The file browser: one screen per folder of Documents, pushed on the Files
// tab's navigation stack (the main screen makes the one of Documents itself,
// its navigation view being the middle area's view tag 1000), or, in add
// mode, the song picker an open playlist presents. It is the engine's
// playlist owner for the songs it loads: next, previous and random walk its
// list, and a row tapped while a song plays can be queued to play next.
//
// Its parts: FilesViewController.cpp (construction, life cycle, selection,
// loading with the save-edits rule), FilesNavigation.cpp (next, previous,
// random), FilesSearch.cpp (the search by name), FilesEditing.cpp (bar
// buttons, delete, rename, sequence name, new folder, the alert answers),
// FilesFolderWatch.cpp (moving files, following changes to Documents).

#include "engine/EngineDelegates.h"
#include "library/FilesViewControllerBase.h"
#include "library/QueuedRowTableView.h"
#include "platform/foundation/ObserverList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/SearchDisplayController.h"
#include "widgets/MyCustomAlertView.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class FilesAddModeOwner;
class MySynthEngine;

// Navigation-bar button tags.
inline constexpr int kFilesEditButtonTag = 1000;
inline constexpr int kFilesSearchButtonTag = 1001;
inline constexpr int kFilesExportButtonTag = 1002;
inline constexpr int kFilesAddToPlaylistButtonTag = 1003;
inline constexpr int kFilesImportButtonTag = 1004;
// Alert tags of the questions the browser asks.
inline constexpr int kFolderChangedWhileSearchingAlertTag = 916745;
inline constexpr int kNewFolderAlertTag = 223344;
inline constexpr int kFilesSaveEditsAlertTag = 11586;
inline constexpr int kRenameFileAlertTag = 13388;
inline constexpr int kSequenceNameAlertTag = 11887;
// Posted by the application delegate when something in Documents changed.
inline constexpr const char* kDocumentsChangedNotification = "ORV_kqueueFired";
inline constexpr const char* kFilesViewLeftNavBarButtonsChanged = "FilesViewLeftNavBarButtonsChanged";
inline constexpr const char* kHideKeyboardIfVisibleNotification = "MyHideKeyboardIfVisible";

class FilesViewController : public FilesViewControllerBase,
                            public MySynthEnginePlaylistOwnerDelegate,
                            public MyCustomAlertViewDelegate,
                            public ui::SearchDisplayDelegate,
                            public ui::SearchBarDelegate {
public:
    // The screen of Documents.
    FilesViewController();
    // The screen of a folder (Documents or below).
    explicit FilesViewController(std::string currentPath);
    // With an owner: the song picker of that open playlist (add mode).
    FilesViewController(std::string currentPath, std::weak_ptr<FilesAddModeOwner> owner);
    ~FilesViewController() override;
    std::string className() const override { return "FilesViewController"; }

    // --- The engine's playlist owner ---
    bool selectNewMIDIFileAtIndexPath(IndexPath row) override;
    bool randomlyLoadMidiFile() override;
    bool loadNextMidiFile() override;
    bool loadPrevioustMidiFile() override;
    QueuedRowTable* ownerTableView() const override;

    // A file of this folder handed to the program from outside: shown and
    // loaded as a tap on its row would (without queueing it: opening a song
    // with a player means hearing it). False when the list has no such file.
    bool showAndLoadFile(const std::string& fullPath);
    // On the Documents screen: brings the Files tab's list to the folder of a
    // file of the Documents tree (full path) and shows and loads it there.
    // The lists read the tree first unless told they have read it since it
    // changed (the later songs of files handed over together).
    bool revealAndLoadFile(const std::string& fullPath, bool readListsFirst = true);

    // --- Table and selection ---
    // The search results while they show, else the screen's own table.
    ui::TableView* currentTableView() const;
    bool validateCurIndexPath();
    // The current row is the loaded song's row in the list shown, found by
    // its path (none when the list does not hold it), whichever list loaded
    // it: after a reload, which may give its row number to another song, and
    // whenever the engine's song changes.
    void followLoadedSong();
    bool isSectionAndRowAFolderForTableView(const ui::TableView& table, int section, int row) const;
    // Selects only once a song was chosen on this screen.
    void mySelectRowForTableView(ui::TableView& table, ui::IndexPath row, bool animated, ui::TableViewScrollPosition position);
    void reselectValidTableViewRows();
    // The list shown (the results or the folder's own) reloaded, then its rows re-selected.
    void reloadShownList();
    // The first row of the model, in section order, whose file name is `name`.
    std::optional<ui::IndexPath> myIndexPathForFileInDictOfFiles(const std::string& name) const;
    bool firstSongSelected() const { return mbFirstSongSelected; }
    bool supportsMultipleSelection() const { return mbSupportsMultipleSelection; }
    bool curIndexPathBelongsToSearchTableView() const { return mbCurIndexPathBelongsToSearchTableView; }

    ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    bool canEditRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    std::optional<ui::IndexPath> willDeselectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    void didDeselectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    void didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    void commitEditingStyle(ui::TableView& tv, ui::TableViewCellEditingStyle style, ui::IndexPath ip) override;

    // --- Life cycle ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void handleAutoSwitchView();
    // The Done of add mode.
    void doneAction();

    // --- Notifications ---
    void filesDataModelUpdatedNotification(const void* model);
    void reloadTableViewNotification();
    void updateFilesViewForFileAfterSavingNotification(const std::string& fileName);

    // --- Search ---
    // The search button: a search bar above the list, its keyboard up.
    void searchBarAction();
    // In add mode the picker opens with its search active.
    void setupForSearch();
    void createSearchBarAndController();
    void destroySearchBarAndControllerAnimated(bool animated);
    // The results become every entry of the source model, in its sections.
    void createFilteredDictOfFiles();
    // The results become the entries of the source model that `text` finds.
    void filterResults(const std::string& text);
    void myChangeSearchBarButtonTitle(ui::SearchBar& bar, const std::string& title);
    void enableSearchButtonNotification(bool scanEnded);
    void deactivateSearchDisplayControllerAfterDelay();
    void hideKeyboardIfVisible();
    const std::shared_ptr<ui::SearchDisplayController>& sdc() const { return mSdc; }

    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController& controller) override;
    void searchDisplayControllerWillEndSearch(ui::SearchDisplayController& controller) override;
    void searchDisplayControllerDidEndSearch(ui::SearchDisplayController& controller) override;
    void searchDisplayControllerWillShowSearchResultsTableView(ui::SearchDisplayController& controller,
                                                               ui::TableView& table) override;
    void searchDisplayControllerWillHideSearchResultsTableView(ui::SearchDisplayController& controller,
                                                               ui::TableView& table) override;
    bool searchBarShouldBeginEditing(ui::SearchBar& bar) override;
    void searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) override;

    // --- Bar buttons and editing ---
    void editAction();
    void enableEditButton(bool enabled);
    void enableSearchButton(bool enabled);
    void enableAddAndExportButton(bool enabled);
    // Enabled while there is a song for them (ChooseBrowserSong).
    void updateAddAndExportButtons();
    void configureLeftNavigationBarButtons();
    void configureRightNavigationBarButtonsIsEditing(bool editing);
    void addSeveralRightButtonsIsEditing(bool editing);
    void setLeftNavigationBarButtonsStateIsEditing(bool editing);
    void create_folder_clicked();
    // Cleans the typed name; nothing (with an alert said) when it cannot name a new folder.
    std::optional<std::string> validateFolderName(const std::string& name, const std::string& parentFolder);
    bool createNewFolder(const std::string& name, const std::string& parentFolder);
    void renameFile(const std::string& name);
    void editSequenceName(const std::string& sequenceName, const std::string& fileName);
    void alertViewClickedButtonAtIndex(MyCustomAlertView& alert, int index) override;

    // The left bar's buttons call the playlist and import/export screens; a
    // button shows only once its action has been installed (at start-up, by
    // the code that provides it).
    struct LeftBarActions {
        std::function<void(FilesViewController&)> addToPlaylist;   // tag 1003
        std::function<void(FilesViewController&)> importFiles;     // tag 1004
        std::function<void(FilesViewController&)> exportSong;      // tag 1002
    };
    static void setLeftBarActions(LeftBarActions actions);
    static const LeftBarActions& leftBarActions();

    // --- Moving files and following Documents ---
    void select_songs_to_move_clicked();
    void move_selected_songs_clicked();
    void move_songs_cancelled_clicked();
    void kqueueFiredNotification();
    void checkForDocumentsDirectoryChanges();
    // The rescan after a change of the browser's own, behind the blocking view.
    void updateORVFilesDataModelsAndBlockView();
    bool isWaitingForDocumentsDirectoryTimeout() const { return mWaitingForDocumentsDirectoryTimeout; }
    // Set by the audio export while it writes into Documents.
    void setIsCurrentlyExportingFile(bool exporting) { mbIsCurrentlyExportingFile = exporting; }

    // Documents as the folder watch compares it: one "relative path-size"
    // per item of the whole tree, hidden items included, links not followed.
    static std::vector<std::string> documentsDirectoryReferenceArray();
    // A change to Documents of the program's own follows at once, on this
    // turn of the main loop (callers outside this class: the sound-bank list,
    // the import). The folder watch then ignores the change it causes; the
    // count is kept for those callers but a change is recognised by what
    // Documents holds after it, not by counting callbacks, since the watcher
    // calls back once per burst.
    static void incrementPreventKQueueMonitoring(int count);
    static void decrementPreventKQueueMonitoring(int count);
    static void resetPreventKQueueMonitoring();
    static bool preventKQueueMonitoring();
    // The same for a change that has just ended (one that took longer than a turn).
    static void noteOwnDocumentsChangeEnded();

private:
    void observeNotifications();
    QueuedRowTableView& queueTableFor(const ui::TableView& table);
    // The queue (this screen's) moves to the row of `table` that holds its
    // file, or empties when `table` does not hold it.
    void followQueuedFile(const ui::TableView& table);
    bool isEditing() const;
    void deselectCurrentRowUnless(ui::TableView& table, ui::IndexPath row);
    // The loaded song, whichever list loaded it (or none), is the one highlighted.
    void showLoadedSongAsCurrent();
    // `toRename`: a tap in Edit mode chose the song, to be renamed once it has
    // loaded; the answer to a question about unsaved edits goes on with that.
    bool selectNewMIDIFileAtIndexPath(IndexPath row, bool toRename);
    // The song of `row` loads through `load` (none: it is loaded); to be
    // renamed, it loads without playing and its new name is then asked for.
    void loadChosenSong(const ui::TableView& table, ui::IndexPath row, bool toRename, const std::function<bool()>& load);
    bool loadCurrentRow();
    bool loadAndSelect(ui::IndexPath row);
    std::optional<ui::IndexPath> nextFileRow() const;
    std::optional<ui::IndexPath> previousFileRow() const;
    // From the window's root screen, or from this one.
    void presentQuestion(const std::shared_ptr<MyCustomAlertView>& alert, bool fromWindowRoot = true);
    void presentOKAlert(const std::string& title, const std::string& message, std::function<void()> afterOK = {});
    bool myDeleteRowAtIndexPath(ui::TableView& table, ui::IndexPath row, const std::string& completeFileName);
    void answerNewFolder(const std::string& typed);
    void answerRename(const std::string& typed);
    void answerSequenceName(const std::string& typed);
    // Covers the main screen, and a moment later rescans this screen's model
    // (and, when asked and searching every folder, the search model).
    void rescanModelsAfterDelay(bool withSearchModel);
    void scheduleDocumentsCheck(double seconds);

    std::vector<fnd::ObserverToken> mObservations;
    MySynthEngine* mySynthEngine = nullptr;
    bool mbSupportsMultipleSelection = false;
    bool mbCurIndexPathBelongsToSearchTableView = false;
    bool mWaitingForDocumentsDirectoryTimeout = false;
    std::vector<std::string> mLastDocumentsDirectoryReferenceArray;
    fnd::TimerRef mDocumentsCheckTimer;
    bool mbFirstSongSelected = false;
    std::string mFileExtension;
    bool mbIsCurrentlyExportingFile = false;
    // The row tapped last, to rename or name: its entry, and whether it was
    // tapped among the search results, whose entries resolve in their own folders.
    struct TappedRow {
        std::shared_ptr<NamePlusAdd> entry;
        bool fromSearchResults = false;
    };
    std::optional<TappedRow> mSelectedRowToRename;
    bool mbIsShowingKQueueSearchAlertView = false;
    bool mbIsSearchButtonEnabled_UBER_HACK = true;
    bool mbDisableSearchButtonFirstTimeInViewWillAppear = false;
    std::set<std::pair<int, int>> mRandomFilesSet;   // (section, row)
    QueuedRowTableView mOwnQueueTable;
    QueuedRowTableView mResultsQueueTable;
    std::shared_ptr<ui::SearchDisplayController> mSdc;
    fnd::TimerRef mDeactivateSearchTimer;
    // What the search compares, made once per search (or model update): each
    // entry of the source model with its name and sequence name case-folded.
    struct SearchKey {
        std::string section;
        std::shared_ptr<NamePlusAdd> entry;
        std::string name;       // the file name without its extension
        std::string sequence;
    };
    std::vector<SearchKey> mSearchKeys;
    void makeSearchKeys();
    // The dialogs open now, told when this screen goes so they answer no one.
    std::vector<std::weak_ptr<MyCustomAlertView>> mOpenAlerts;
};
