#pragma once
// The table screen that shows one files data model: the 27 sections with
// their index, a row per folder and per file (file rows in the custom cell
// ORVFilesTableViewCell), row heights that follow the list font size, an add
// mode in which every file row has a "+" that adds the song to the open
// playlist, and the helpers that turn an entry into a path. The file browser
// and the move picker are its subclasses.
//
// While a search shows its results, "the section's array" is that of the
// results; an entry is resolved against the model of the table it was taken
// from (the search over every folder lists paths below Documents, a folder's
// own list names below that folder).

#include "library/ORVFilesDataModel.h"
#include "platform/ui/TableView.h"
#include "widgets/ORVTableViewControllerWithBlockedActivityView.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class FilesAddModeOwner;
class OrvantaAppDelegate;
class OrvantaViewController;
namespace ui {
class Button;
}

class FilesViewControllerBase : public ORVTableViewControllerWithBlockedActivityView,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    using Section = ORVFilesDataModel::Section;
    static constexpr const char* kHeaderReuseIdentifier = "ORVHeaderFooterReuseIdentifier";
    static constexpr const char* kFolderCellIdentifier = "FilesViewControllerBaseDisclosureCell";
    static constexpr const char* kErrorCellIdentifier = "CatchCell";
    static constexpr float kAddModeRowHeight = 40;

    // Without a model: the subclass gives it one.
    explicit FilesViewControllerBase(std::string currentPath);
    // Shows `model`, which someone else owns.
    FilesViewControllerBase(std::string currentPath, std::shared_ptr<ORVFilesDataModel> model);
    ~FilesViewControllerBase() override;
    std::string className() const override { return "FilesViewControllerBase"; }

    const std::string& currentPath() const { return mCurrentPath; }
    bool isRootFolder() const { return mbIsRootFolder; }
    bool isAddMode() const { return m_mode == 1; }
    // The current row: none before a song of this list is chosen, and none
    // while the list does not hold the loaded song.
    std::optional<ui::IndexPath> currentIndexPath() const { return mCurrentIndexPath; }
    const std::shared_ptr<ORVFilesDataModel>& filesDataModel() const { return mFilesDataModel; }
    ui::TableView* tableView() const { return mTable.get(); }
    // The screen's own list, as against the table of a search's results.
    bool isOwnTable(const ui::TableView& table) const { return &table == mTable.get(); }
    bool isSearching() const { return mbIsSearching; }
    bool isSearchTableDisplayed() const { return mSearchTableIsDisplayed; }

    // The section's entries: of the search results while they show, else of the model.
    const Section& fileArrayForSection(int section) const;
    // For the screen's own table always the model's; for any other table (the results) the above.
    const Section& fileArrayForTableView(const ui::TableView& table, int section) const;
    // The entry's path relative to Documents, as playlists store it ("Pop/song.mid").
    std::string prependSubfoldersToFilename(const NamePlusAdd& entry) const;
    // The entry's full path.
    std::string completeFileNameFromNamePlusAdd(const NamePlusAdd& entry) const;
    // The same for an entry of the given table (own list or search results).
    std::string prependSubfoldersToFilename(const NamePlusAdd& entry, bool fromSearchResults) const;
    std::string completeFileNameFromNamePlusAdd(const NamePlusAdd& entry, bool fromSearchResults) const;
    // The row of `table` (own list or search results) that holds the file or folder at `fullPath`.
    std::optional<ui::IndexPath> rowOfFile(const ui::TableView& table, const std::string& fullPath) const;
    bool isCurrentPathWriteProtected() const;
    // The row or header height for the font size ("TableViewFontSize").
    float myComputeHeightForRowOrHeader(bool header) const;
    // The "+" of a file row in add mode.
    void addButtonTapped(ui::Button& button);

    // --- Table data source and delegate ---
    int numberOfSectionsInTableView(ui::TableView& tv) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& tv) override;
    std::string titleForHeaderInSection(ui::TableView& tv, int section) override;
    int numberOfRowsInSection(ui::TableView& tv, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tv, int section) override;
    float heightForHeaderInSection(ui::TableView& tv, int section) override;
    float heightForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    // A row stands for its entry's full path.
    std::string keyForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    std::optional<ui::IndexPath> indexPathForRowKey(ui::TableView& tv, const std::string& key, ui::IndexPath was) override;

    void loadView() override;
    void viewDidLoad() override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation from) override;

protected:
    // Whether entries of the section arrays now come from the search results.
    bool resolvesInSearchResults() const { return mSearchTableIsDisplayed; }
    void setFilesDataModel(std::shared_ptr<ORVFilesDataModel> model, bool owned);
    // The name shown for an entry in a file row (file or sequence name by "FileDisplayType").
    std::string displayedName(const NamePlusAdd& entry) const;
    std::shared_ptr<ui::TableViewCell> folderCell(ui::TableView& tv, const NamePlusAdd& entry);
    std::shared_ptr<ui::TableViewCell> fileCell(ui::TableView& tv, const NamePlusAdd& entry);
    // Below the list: why the folder could not be read, when it could not
    // (an empty list is no answer to that); nothing otherwise.
    void showWhetherTheFolderCouldBeRead();

    OrvantaAppDelegate* mAppDelegate = nullptr;
    OrvantaViewController* mOrvantaViewController = nullptr;
    int m_mode = 0;   // 0 normal, 1 add mode
    bool bOwnsDataModel = false;
    std::shared_ptr<ORVFilesDataModel> mFilesDataModel;
    std::string mCurrentPath;
    bool mbIsRootFolder = false;
    std::optional<ui::IndexPath> mCurrentIndexPath;
    bool mbIsSearching = false;
    bool mSearchTableIsDisplayed = false;
    std::map<std::string, Section> mFilteredDictOfFiles;
    // Held weakly: the playlist may go while its picker is open (another
    // device deleted it), and the picker must then add to nothing.
    std::weak_ptr<FilesAddModeOwner> m_theOwner;
    std::shared_ptr<ui::TableView> mTable;
};
