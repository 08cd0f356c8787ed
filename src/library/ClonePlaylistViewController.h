#pragma once
// The modal picker of the playlist list's editing mode that copies one
// playlist under a free name ("Gig" gives "Gig-cloned", then
// "Gig-cloned-1", ...), appended at the end of the list.

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>

class AllPlaylistsViewController;
class ORVAllPlaylists;

class ClonePlaylistViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    // The list screen's list (it reads a new one when the clone is done).
    explicit ClonePlaylistViewController(std::shared_ptr<ORVAllPlaylists> allPlaylists);
    ~ClonePlaylistViewController() override;
    std::string className() const override { return "ClonePlaylistViewController"; }

    void setAllPlaylistsViewController(AllPlaylistsViewController* screen) { mAllPlaylistsViewController = screen; }
    ui::TableView* tableView() const { return mTable.get(); }

    int numberOfRowsInSection(ui::TableView& tv, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    void didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;

    void loadView() override;
    void viewDidLoad() override;

private:
    void close();

    std::shared_ptr<ORVAllPlaylists> mAllPlaylists;
    AllPlaylistsViewController* mAllPlaylistsViewController = nullptr;
    std::shared_ptr<ui::TableView> mTable;
};
