#pragma once
// The screen of one playlist's songs, pushed on the Playlists tab by the list
// of playlists. It shows the songs in playlist order with their number,
// names, tempo and key, loads the tapped song (settling unsaved edits of the
// current one), and is the engine's playlist owner for the songs it loaded:
// next, previous, random and shrink mode walk its list.
//
// Its parts: OnePlaylistViewController.cpp (data, rows, selection and the
// queued row, loading, navigation, shrink mode, deleting and moving rows,
// sorting), OnePlaylistEditing.cpp (the bar buttons: editing, shrink mode,
// clearing "Recently Played", adding songs through the file browser in add
// mode) and OnePlaylistSearch.cpp (the search over the songs).
//
// Entries are Documents-relative paths; only safe ones ever become paths
// (the playlist file drops the others when it is read).

#include "engine/EngineDelegates.h"
#include "library/FilesAddModeOwner.h"
#include "library/QueuedRowTableView.h"
#include "platform/foundation/ObserverList.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class MySynthEngine;
class ORVPlaylist;
class OrvantaAppDelegate;
class OrvantaViewController;
namespace ui {
class BarButtonItem;
class NavigationController;
}

// Posted (object nil) when "PlayListSortType" changed: the open playlist sorts itself again.
inline constexpr const char* kSortPlaylistFilesNotification = "SortPlaylistFiles";
// The "Save edits?" question of an open playlist.
inline constexpr int kPlaylistSaveEditsAlertTag = 11587;
// The shrink button's tag.
inline constexpr int kShrinkPlaylistButtonTag = 1987;

class OnePlaylistViewController : public ui::ViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public MySynthEnginePlaylistOwnerDelegate,
                                  public FilesAddModeOwner,
                                  public ui::SearchDisplayDelegate,
                                  public ui::SearchBarDelegate,
                                  public ui::PopoverControllerDelegate {
public:
    // The playlist's file name with its extension ("Gig.playlist").
    explicit OnePlaylistViewController(std::string playlistName);
    ~OnePlaylistViewController() override;
    std::string className() const override { return "OnePlaylistViewController"; }

    const std::string& playlistName() const { return mPlaylistName; }
    bool isRecentlyPlayedList() const { return mbIsRecentlyPlayedList; }
    void setIsRecentlyPlayedList(bool on) { mbIsRecentlyPlayedList = on; }
    // The songs in playlist order (Documents-relative paths), as in memory now.
    const std::vector<std::string>& playlistFiles() const;
    ui::TableView* tableView() const { return mTable.get(); }
    int currentRow() const { return mCurrentIndexPath.row; }
    bool shrinkMode() const { return mbShrinkPlaylist; }
    bool isSearching() const { return mbIsSearching; }
    const std::shared_ptr<ui::SearchDisplayController>& sdc() const { return mSdc; }
    const std::shared_ptr<ui::PopoverController>& currentPopover() const { return mCurrentPopover; }
    // A whole playlist's record for the cloud mirror (while it is on).
    static void storeInCloud(const std::string& fileName, const ORVPlaylist& playlist);

    // --- Derived lists and tables ---
    // The filtered list while the search results show, else the whole playlist.
    const std::vector<std::string>& getCurrentList() const;
    ui::TableView* currentTableView() const;
    const std::vector<std::string>& getCurrentListForTableView(const ui::TableView& table) const;
    bool validateCurIndexPath() const;
    void mySelectRowForTableView(ui::TableView& table, ui::IndexPath row, bool animated, ui::TableViewScrollPosition position);
    void reselectValidTableViewRows();

    // --- The engine's playlist owner ---
    bool selectNewMIDIFileAtIndexPath(IndexPath row) override;
    bool randomlyLoadMidiFile() override;
    bool loadNextMidiFile() override;
    bool loadPrevioustMidiFile() override;
    bool savePreviousIndexPathAndReturnShrinkMode() override;
    void deletePreviousSongIfInShrinkMode() override;
    bool isOpenPlaylist() const override { return true; }
    QueuedRowTable* ownerTableView() const override;

    // Sorts by "PlayListSortType".
    void sortPlaylist();

    // --- Bar buttons and editing ---
    void addNavigationRightBarButtons(bool editing);
    void editAction();
    void shrinkPlaylistAction();
    void clearButtonClicked();
    void addAction();
    void searchBarAction();
    // Sorts, saves, mirrors and shows the songs added through the file browser.
    void doStuffAfterAllFilesAdded();
    // The user leaves the playlist (its screen, its tab, the program): the
    // song picker closes with what it added, and editing ends as Done ends it.
    void endEditing();

    // --- The add-mode file browser ---
    // This screen as its pickers hold it: weakly, sharing the screen's life.
    std::weak_ptr<FilesAddModeOwner> addModeOwner();
    void addCollectedFile(const std::string& relativePath) override;
    void pushNewVCInAddMode(const std::string& folderPath) override;
    void handleDismissedModalViewController() override;
    bool popoverControllerShouldDismissPopover(ui::PopoverController&) override { return true; }
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;

    // --- Search ---
    void createSearchBarAndController();
    void destroySearchBarAndController();
    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController&) override;
    void searchDisplayControllerWillEndSearch(ui::SearchDisplayController&) override;
    void searchDisplayControllerDidEndSearch(ui::SearchDisplayController&) override;
    void searchDisplayControllerWillShowSearchResultsTableView(ui::SearchDisplayController&, ui::TableView&) override;
    void searchDisplayControllerWillHideSearchResultsTableView(ui::SearchDisplayController&, ui::TableView&) override;
    bool searchBarShouldBeginEditing(ui::SearchBar&) override { return true; }
    void searchBarTextDidChange(ui::SearchBar& bar, const std::string& text) override;

    // --- Table ---
    int numberOfRowsInSection(ui::TableView& tv, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    bool canEditRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    bool canMoveRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    bool supportsSwipeToDelete(ui::TableView& tv) override;
    void commitEditingStyle(ui::TableView& tv, ui::TableViewCellEditingStyle style, ui::IndexPath ip) override;
    void moveRowAtIndexPath(ui::TableView& tv, ui::IndexPath from, ui::IndexPath to) override;
    void didEndEditingRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    float heightForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    // A row stands for its entry (a song named twice: the nearer row).
    std::string keyForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    std::optional<ui::IndexPath> indexPathForRowKey(ui::TableView& tv, const std::string& key, ui::IndexPath was) override;
    std::optional<ui::IndexPath> willDeselectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    void didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;

    void loadView() override;
    void viewDidLoad() override;
    void willMoveToParentViewController(ui::ViewController* parent) override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation to, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;

private:
    std::vector<std::string>& files();
    bool isEditing() const;
    bool isOwnTable(const ui::TableView& table) const { return &table == mTable.get(); }
    QueuedRowTableView& queueTableFor(const ui::TableView& table);
    // The row of `table` whose entry is the file at `fullPath`: `preferred`
    // when it is one (a playlist may name a song twice), else the first.
    std::optional<int> rowOfFile(const ui::TableView& table, const std::string& fullPath, std::optional<int> preferred) const;
    // The queue (this screen's) moves to the row of `table` that holds its
    // file, or empties when `table` does not hold it.
    void followQueuedFile(const ui::TableView& table);
    // A reload or the end of a search may give the current row's number to
    // another song: while this playlist owns the loaded song, the current row
    // becomes that song's row of `table`.
    void followLoadedSong(const ui::TableView& table);
    void observeNotifications();
    void reloadAndReselect();
    void handleAutoSwitchView();
    void hideKeyboardIfVisible();
    // The song that stays loaded (a load that did not happen) is the current row again.
    void showLoadedSongAsCurrent();
    bool loadRowAndSelect(int row);
    void savePlaylistAndMirror();
    void endQueue();
    // Leaves what this screen owns in the engine and the queue (its view or the screen goes).
    void releaseDidLoadItems();
    // Closes the song picker, when open, and applies what was added with it.
    void closeSongPicker();
    std::shared_ptr<ui::TableViewCell> songCell(ui::TableView& tv, int row, const std::string& entry);
    std::shared_ptr<ui::TableViewCell> errorCell(ui::TableView& tv);

    std::string mPlaylistName;
    std::string mFilePath;
    std::unique_ptr<ORVPlaylist> mPlayList;
    std::vector<std::string> mNoFiles;   // what a playlist that could not be read holds
    std::optional<std::vector<std::string>> mFilteredArrayOfPlaylistFiles;
    bool mSearchTableIsDisplayed = false;
    bool mbIsSearching = false;
    bool mbCurIndexPathBelongsToSearchTableView = false;
    IndexPath mCurrentIndexPath{0, 0};
    IndexPath mPreviousIndexPath{0, 0};
    bool mbFirstSongSelected = false;
    bool mbDidMoveOrDeleteSong = false;
    bool mbShrinkPlaylist = false;
    bool mbSupportsMultipleSelection = false;
    bool mbIsRecentlyPlayedList = false;
    bool mbRandomSeeded = false;
    std::set<int> mRandomFilesSet;
    std::shared_ptr<ui::TableView> mTable;
    std::shared_ptr<ui::SearchDisplayController> mSdc;
    std::shared_ptr<ui::PopoverController> mCurrentPopover;
    std::weak_ptr<ui::NavigationController> mMyAddFilesNavController;
    QueuedRowTableView mOwnQueueTable;
    QueuedRowTableView mResultsQueueTable;
    OrvantaAppDelegate* mAppDelegate = nullptr;
    MySynthEngine* mySynthEngine = nullptr;
    OrvantaViewController* mOrvantaViewController = nullptr;
    std::vector<fnd::ObserverToken> mObservations;
};
