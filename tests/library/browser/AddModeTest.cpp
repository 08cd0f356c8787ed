// The file browser as an open playlist's song picker: its search bar shows
// when it opens, each "+" hands the song to the playlist once, folders open
// through the playlist, a tapped song plays from its first note and does not
// go into Recently Played, and Done (on the iPhone) closes the picker.

#include "BrowserFixture.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/Transport.h"
#include "shell/OrvantaViewController.h"
#include "library/FilesAddModeOwner.h"
#include "library/FilesViewController.h"
#include "library/ORVFilesTableViewCell.h"
#include "library/PlaylistFile.h"
#include "library/RecentlyPlayed.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "shell/AppSettings.h"
#include "util/SandboxPaths.h"

namespace browsertest {
namespace {

using Strings = std::vector<std::string>;

// Stands in for the playlist that opened the picker and records what it is handed, in call order.
// The strings are kept as received, so the tests can tell the two kinds of path apart: an added
// song comes relative to Documents ("Pop/song.mid"), an opened folder as a full path.
struct Playlist final : FilesAddModeOwner {
    Strings added, opened;
    int closed = 0;
    void addCollectedFile(const std::string& relativePath) override { added.push_back(relativePath); }
    void pushNewVCInAddMode(const std::string& folderPath) override { opened.push_back(folderPath); }
    void handleDismissedModalViewController() override { ++closed; }
};

class AddModeTest : public BrowserFixture {
protected:
    // The songs and the folder are written before the launch, and the picker is pushed on top of
    // the Files stack last. That order matters because cell() and tapRow() work on the top
    // browser: without the push they would look in the root list.
    void SetUp() override
    {
        gFileDisplayType = 0;
        song("Pop/song.mid", "", 100);
        song("Pop/other.mid");
        folder("Pop/Sub");
        launchOnDevice();
        picker = ui::ViewController::make<FilesViewController>(docs("Pop"), playlist);
        mainScreen().filesNavigationController()->pushViewController(picker, false);
        ui().settle();
    }
    // Finds the row through cell(), so it gives null for a row scrolled out of view as well as for
    // one whose accessory is no button. The pointer belongs to the row; ask again after a reload
    // instead of keeping it.
    ui::Button* plus(const std::string& name) const
    {
        auto* row = dynamic_cast<ORVFilesTableViewCell*>(cell(name));
        return row ? dynamic_cast<ui::Button*>(row->accessoryView().get()) : nullptr;
    }
    // The fixture's reference must be the only strong one: a test drops it and expects the
    // playlist to be gone, so the picker may not own its playlist.
    std::shared_ptr<Playlist> playlist = std::make_shared<Playlist>();
    std::shared_ptr<FilesViewController> picker;
};

TEST_P(AddModeTest, SongsGoToThePlaylistOnceAndFoldersOpenThroughIt)
{
    // The search bar shows, but no search has begun: nothing is dimmed and the first tap counts.
    ASSERT_TRUE(picker->sdc());
    EXPECT_EQ(picker->tableView()->tableHeaderView(), picker->sdc()->searchBar());
    EXPECT_FALSE(picker->isSearching());
    EXPECT_FALSE(picker->sdc()->isActive());
    EXPECT_FALSE(ui().searchBar()->isFirstResponder());
    EXPECT_EQ(picker->myComputeHeightForRowOrHeader(false), 40);
    EXPECT_EQ(picker->myComputeHeightForRowOrHeader(true), 28);

    ui::Button* add = plus("song.mid");
    ASSERT_TRUE(add && add->isEnabled());
    ASSERT_TRUE(ui().isOnTop(*add));
    ASSERT_TRUE(ui().tapView(*add));
    ui().settle();
    EXPECT_EQ(playlist->added, Strings{"Pop/song.mid"});
    // A reload fills the rows afresh, so the disabled "+" has to come from what the picker
    // remembers and not from the button that was tapped.
    picker->tableView()->reloadData();
    ui().settle();
    ASSERT_TRUE(plus("song.mid"));
    EXPECT_FALSE(plus("song.mid")->isEnabled()) << "added once, and it stays so";
    EXPECT_EQ(cell("song.mid")->accessibilityTitle(), "song.mid");

    ASSERT_TRUE(tapRow("Sub"));
    EXPECT_EQ(playlist->opened, Strings{docs("Pop/Sub")});

    // Set to a known value before the tap, so that the check after it would notice the picker's
    // own start position leaking into the user's setting.
    gWhereToStart = 0;
    ASSERT_TRUE(tapRow("other.mid"));
    EXPECT_TRUE(engine().isPlaying()) << "a song is heard in the picker";
    EXPECT_EQ(gWhereToStart, 0) << "the first-note start is the picker's alone";
    // Reads the list from its file in the preferences folder. A missing array and an empty one
    // both mean that no song was noted.
    ORVPlaylist recent(PreferencesDirectoryPath() + "/" + RecentlyPlayed::fileName());
    EXPECT_TRUE(!recent.fileArray() || recent.fileArray()->empty()) << "nor is it a song played";
    EXPECT_FALSE(engine().loadNextMidiFile()) << "the picker is no list to walk";

    ui::BarButtonItem* done = picker->navigationItem().rightBarButtonItem().get();
    if (isPhone()) {
        ASSERT_TRUE(done && done->view());
        ASSERT_TRUE(ui().tapView(*done->view()));
        EXPECT_EQ(playlist->closed, 1);
    } else {
        EXPECT_EQ(done, nullptr) << "the iPad's popover closes by a tap outside";
    }
}

TEST_P(AddModeTest, APlaylistGoneMeanwhileIsHandedNothing)
{
    // Watches the playlist without keeping it alive; if it has not expired after the reset,
    // something else owns it and the rest of the test would prove nothing.
    std::weak_ptr<Playlist> gone = playlist;
    playlist.reset();
    ASSERT_TRUE(gone.expired());
    ui::Button* add = plus("song.mid");
    ASSERT_TRUE(add && add->isEnabled());
    ASSERT_TRUE(ui().tapView(*add));
    ASSERT_TRUE(tapRow("Sub"));
    EXPECT_EQ(mainScreen().filesNavigationController()->topViewController(), picker) << "no folder opened for it";
}

TEST_P(AddModeTest, NamesAreCutAtTheirEndAsInTheFileListAndOnlyResultsFollowTheSearchSetting)
{
    // Changed after the launch, so the rows already on screen need the reload below before their
    // labels are checked.
    gSearchInEveryFolder = true;
    gPrependFolderNamesWhenSearching = true;
    gSearchLineBreakMode = 3;  // cut at the head
    // A row shows its name in one of two labels; when the left one is empty, the name is in the
    // standard text label.
    auto nameLabel = [](ui::TableViewCell& c) -> ui::Label& {
        auto& row = static_cast<ORVFilesTableViewCell&>(c);
        return row.leftLabel().text().empty() ? row.textLabel() : row.leftLabel();
    };
    picker->tableView()->reloadData();
    ui().settle();
    ASSERT_TRUE(cell("song.mid"));
    EXPECT_EQ(nameLabel(*cell("song.mid")).lineBreakMode(), gfx::LineBreak::TruncateTail);

    ASSERT_TRUE(ui().typeInSearchBar("so"));
    ASSERT_TRUE(picker->isSearching());
    // Counted so that the loop cannot pass by checking no row at all. Pop holds two songs and one
    // folder, and exactly two rows of this cell type are expected.
    int ownRows = 0;
    for (const auto& own : picker->tableView()->visibleCells()) {
        if (!dynamic_cast<ORVFilesTableViewCell*>(own.get())) continue;
        ++ownRows;
        EXPECT_EQ(nameLabel(*own).lineBreakMode(), gfx::LineBreak::TruncateTail) << "the list under the search";
    }
    EXPECT_EQ(ownRows, 2);
    auto results = picker->sdc()->searchResultsTableView()->visibleCells();
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(nameLabel(*results.front()).lineBreakMode(), gfx::LineBreak::TruncateHead) << "the results";
    ASSERT_TRUE(ui().pressSearchCancel());
}

ORV_BROWSER_DEVICES(AddModeTest);

} // namespace
} // namespace browsertest
