#pragma once
// The move picker: the entries of one folder to tick, pushed from the file
// browser's editing mode. Leaving it with anything ticked makes the move
// pending for the whole program: every file browser then shows "Move Here"
// (and Cancel), and the browser of the folder the user goes to moves the
// ticked items there.
//
// One pending move at a time, held by the class.

#include "library/FilesViewControllerBase.h"
#include "platform/foundation/ObserverList.h"

#include <memory>
#include <string>
#include <vector>

class MoveFilesViewController : public FilesViewControllerBase {
public:
    static constexpr int kSelectAllTag = 100;
    static constexpr int kDeselectAllTag = 101;

    // --- The pending move ---
    static bool haveFilesToMove();
    // False also forgets the chosen names.
    static void setHaveFilesToMove(bool pending);
    static const std::string& moveFromDirectory();
    static const std::vector<std::string>& selectdFiles();

    // The folder's entries of the browser's model (not owned).
    MoveFilesViewController(std::string folder, std::shared_ptr<ORVFilesDataModel> model);
    ~MoveFilesViewController() override;
    std::string className() const override { return "MoveFilesViewController"; }

    size_t totalNumItems() const { return mTotalNumItems; }
    void setTotalNumItems(size_t n) { mTotalNumItems = n; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void addRightNavigationBarButtons();
    void updateBarButtons();
    void select_all_clicked();
    void deselect_all_clicked();
    void done_clicked();
    // A reload or a rescan ends the move: the list it was picked from is gone.
    void reloadOrRescanNotification();
    void didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    void didDeselectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    bool canEditRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;

private:
    void releaseDidLoadItems();
    const std::string* nameAt(ui::IndexPath ip) const;

    size_t mTotalNumItems = 0;
    std::vector<fnd::ObserverToken> mObservations;
};
