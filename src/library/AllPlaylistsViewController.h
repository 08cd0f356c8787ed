#pragma once
// The list of playlists, "Recently Played" first: the root of the Playlists
// tab's navigation stack, made once by the main screen (its navigation view
// is the middle area's view tag 1001). A tap opens a playlist; in editing
// mode the user makes ("New"), renames (a tap), deletes, reorders and clones
// ("Clone") playlists. Every change is saved at once and handed to the
// cloud mirror as a list record.

#include "library/CloudPlaylistMirror.h"
#include "library/PlaylistFile.h"
#include "platform/foundation/ObserverList.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "widgets/MyCustomAlertView.h"

#include <memory>
#include <optional>
#include <string>

class ClonePlaylistViewController;
class OrvantaAppDelegate;
class OrvantaViewController;

// Dialog tags.
inline constexpr int kNewPlaylistAlertTag = 11887;
inline constexpr int kRenamePlaylistAlertTag = 11812;

class AllPlaylistsViewController : public ui::ViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public MyCustomAlertViewDelegate {
public:
    AllPlaylistsViewController();
    ~AllPlaylistsViewController() override;
    std::string className() const override { return "AllPlaylistsViewController"; }

    // The list as this screen holds it (the file browser's add-to-playlist reads it).
    ORVAllPlaylists& allPlaylists() { return *mAllPlaylists; }
    const std::shared_ptr<ORVAllPlaylists>& sharedAllPlaylists() const { return mAllPlaylists; }
    ui::TableView* tableView() const { return mTable.get(); }
    // A list record (operation and names) with the whole list after it.
    void storeInCloud(AllPlaylistsSubType operation, const std::optional<std::string>& newFileName,
                      const std::optional<std::string>& oldFileName);

    // --- Buttons ---
    void editAction();
    void newPlaylistAction();
    void clonePlaylistAction();
    // The rename dialog of a row (editing mode).
    void editPlaylistName(int row);

    // --- Table ---
    int numberOfRowsInSection(ui::TableView& tv, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    bool canEditRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    bool canMoveRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    bool supportsSwipeToDelete(ui::TableView&) override { return true; }
    void commitEditingStyle(ui::TableView& tv, ui::TableViewCellEditingStyle style, ui::IndexPath ip) override;
    void moveRowAtIndexPath(ui::TableView& tv, ui::IndexPath from, ui::IndexPath to) override;
    float heightForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    // A row stands for its playlist's name.
    std::string keyForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    std::optional<ui::IndexPath> indexPathForRowKey(ui::TableView& tv, const std::string& key, ui::IndexPath was) override;
    ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    void didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;

    void alertViewClickedButtonAtIndex(MyCustomAlertView& alert, int index) override;

    // Reads the list file again and reloads ("ReloadTableView").
    void reloadTableViewNotification();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void configureRightBarButtons(bool editing);
    void answerNewPlaylist(const std::string& typed);
    void answerRename(const std::string& typed);
    void presentAlert(const std::string& title);
    // A name entry of the list file and its playlist file name.
    const std::string& entryAt(int row) const;
    std::shared_ptr<MyCustomAlertView> askForName(const std::string& title, const std::string& message, int tag);
    // The list has changed: an open clone picker shows it as it is now.
    void tellClonePicker();

    // Read by an open clone picker, which is told of each change (tellClonePicker).
    std::shared_ptr<ORVAllPlaylists> mAllPlaylists;
    std::shared_ptr<ui::TableView> mTable;
    int mSelectedRowWhenEditingPlaylistName = 0;
    OrvantaAppDelegate* mAppDelegate = nullptr;
    OrvantaViewController* mOrvantaViewController = nullptr;
    fnd::ObserverToken mReloadObservation;
    std::weak_ptr<ClonePlaylistViewController> mClonePicker;
    std::vector<std::weak_ptr<MyCustomAlertView>> mOpenAlerts;
};

// The playlist's name as the lists show it: the file name without ".playlist".
std::string PlaylistDisplayName(const std::string& fileName);
// Whether the playlist file of that name is in Library/Preferences.
bool PlaylistFileExists(const std::string& fileName);
