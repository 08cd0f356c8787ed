#pragma once
// The modal picker that the file browser's add-to-playlist button opens: the
// user marks any number of playlists and Done appends the song to each.
// The marks are kept for the whole run by playlist name (a playlist moved,
// renamed away or deleted takes no other playlist's mark), until Clear.

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "widgets/MyCustomAlertView.h"

#include <memory>
#include <set>
#include <string>

class FilesViewController;
class MyInfoOnlyAlertView;
class ORVAllPlaylists;

// The playlist file names marked in the picker, for the whole run.
extern std::set<std::string> gCheckedPlaylists;

// Right and left bar button tags.
inline constexpr int kAddToPlaylistCancelTag = 1;
inline constexpr int kAddToPlaylistDoneTag = 2;
inline constexpr int kAddToPlaylistClearTag = 3;

class AddToPlaylistViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public MyCustomAlertViewDelegate {
public:
    // The song's path relative to Documents.
    explicit AddToPlaylistViewController(std::string fileName);
    ~AddToPlaylistViewController() override;
    std::string className() const override { return "AddToPlaylistViewController"; }

    ui::TableView* tableView() const { return mTable.get(); }
    const std::string& fileName() const { return mFileName; }

    void doneAction();
    void cancelAction();
    void clearAction();

    int numberOfRowsInSection(ui::TableView& tv, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    void didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;

    void loadView() override;
    void viewDidLoad() override;

private:
    bool isMarked(int row) const;
    void updateButtons();
    void close();

    std::string mFileName;
    std::unique_ptr<ORVAllPlaylists> mAllPlaylists;
    std::shared_ptr<ui::TableView> mTable;
    std::shared_ptr<MyInfoOnlyAlertView> mInfoOnlyAlertView;
};

// The file browser's add-to-playlist button.
void AddToPlaylistAction(FilesViewController& browser);
