#pragma once
// The modal picker of the playlist list's editing mode that copies one
// playlist under a free name ("Gig" gives "Gig-cloned", then
// "Gig-cloned-1", ...), appended at the end of the list.

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

class AllPlaylistsViewController;
class ORVAllPlaylists;

class ClonePlaylistViewController : public ui::ViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    // Lists and adds to the list screen's list as it stands at each moment:
    // the screen reads a new one whenever the list file changes (a cloud
    // merge), and a copy kept from the opening would be saved over that.
    explicit ClonePlaylistViewController(std::weak_ptr<AllPlaylistsViewController> lists);
    // The list screen's list has changed: the rows show it as it is now.
    void reloadPlaylists();
    ~ClonePlaylistViewController() override;
    std::string className() const override { return "ClonePlaylistViewController"; }

    ui::TableView* tableView() const { return mTable.get(); }

    int numberOfRowsInSection(ui::TableView& tv, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    void didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;

    void loadView() override;
    void viewDidLoad() override;

private:
    void close();
    // The list screen's current list; null once the screen has gone.
    std::shared_ptr<ORVAllPlaylists> currentList() const;

    std::weak_ptr<AllPlaylistsViewController> mAllPlaylistsViewController;
    std::shared_ptr<ui::TableView> mTable;
    // The playlist file names the rows show: a tap clones the one its row
    // names, wherever the list has put it since.
    std::vector<std::string> mShown;
};
