// The search by name: in the folder's own list or across every folder, what
// it finds and what it does not, songs played from the results, and the
// search switched off while the whole tree is read again.

#include "BrowserFixture.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "library/FilesViewController.h"
#include "library/ORVFilesDataModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Animation.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Window.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "support/foundation/NotificationRecorder.h"

namespace browsertest {
namespace {

using Strings = std::vector<std::string>;

// The helpers work on whichever browser is on top and settle the UI before returning, so a test
// can read results() straight after them. The search and display globals are set before
// launchOnDevice(), except where a test changes the display type between two searches.
class FileSearchTest : public BrowserFixture {
protected:
    Strings results() const { return searchResults(); }
    void search(const std::string& text)
    {
        // The bar is opened just when the top browser has no search running, so a second search()
        // in the same session types into the bar already there.
        if (!top().sdc()) {
            ASSERT_TRUE(pressBarItem("Search"));
        }
        ASSERT_TRUE(ui().typeInSearchBar(text));
        ui().settle();
    }
    void clearSearch()
    {
        while (!ui().searchBar()->text().empty()) ui().pressKey({ui::Key::Backspace});
        ui().settle();
    }
    // An empty string stands for no song loaded, so a comparison with a docs() path fails instead
    // of reading a path left from before.
    std::string loaded() const { return engine().isFileLoaded() ? engine().pathToCurrentFile() : ""; }
    void waitForTheTreeScan()
    {
        ORVFilesDataModel* tree = delegate->searchFilesDataModel().get();
        ASSERT_TRUE(tree);
        // Runs the main loop so that the background scan can report back. A search across every
        // folder made before this could miss files not read yet.
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([tree] { return !tree->isScanningInBackground(); }, 10));
        ui().settle();
    }
};

TEST_P(FileSearchTest, NamesAndSequenceNamesAreFoundButNeverTheExtension)
{
    // The songs cover a match in the file name alone, in the sequence name alone, in a file name
    // hidden behind another sequence name, and no match at all.
    song("Blue Moon.mid");
    song("zeta.mid", "Feeling BLUE");
    song("blue.mid", "Red");
    song("Other.kar");
    folder("Bluegrass");
    gSearchInEveryFolder = false;
    gFileDisplayType = 2;
    launchOnDevice();
    search("blue");
    // Filed by sequence name: the sections are those of the names shown.
    EXPECT_EQ(results(), (Strings{"Bluegrass", "Blue Moon.mid", "(Feeling BLUE) - zeta.mid", "(Red) - blue.mid"}));
    EXPECT_EQ(ui().searchBar()->cancelButton().currentTitle(), "Done");
    EXPECT_EQ(mainScreen().searchModeDepth(), 1);
    clearSearch();
    EXPECT_EQ(results(), Strings{}) << "no text finds nothing";
    // Three of the files end in .mid, so a result here would mean that the extension was compared
    // too.
    search("mid");
    EXPECT_EQ(results(), Strings{});
    clearSearch();

    gFileDisplayType = 1;   // a song with a sequence name is found by that name alone
    search("blue");
    // blue.mid now shows as "Red", so its file name no longer counts and it drops out, while
    // zeta.mid is listed by its sequence name alone.
    EXPECT_EQ(results(), (Strings{"Bluegrass", "Blue Moon.mid", "Feeling BLUE"}));
    ASSERT_TRUE(ui().pressSearchCancel());
    ui().settle();
    EXPECT_FALSE(top().sdc()) << "the bar goes with the search";
    EXPECT_EQ(mainScreen().searchModeDepth(), 0);
}

TEST_P(FileSearchTest, EveryFolderIsSearchedAndItsSongsPlayFromTheirOwnFolder)
{
    song("Pop/Rock/rocky.mid");
    song("Pop/rock and roll.mid");
    song("rockabilly.kar");
    song("notes.mid");
    gSearchInEveryFolder = true;
    gPrependFolderNamesWhenSearching = true;
    gFileDisplayType = 0;
    launchOnDevice();
    waitForTheTreeScan();
    ASSERT_TRUE(tapRow("Pop"));
    search("ROCK");
    // The order follows the bare names, not the folder prefix: Rock, rock and roll, rockabilly,
    // rocky. Pop's own folder Rock and the song at the top carry no prefix.
    EXPECT_EQ(results(), (Strings{"Rock", "/Pop/rock and roll.mid", "rockabilly.kar", "/Pop/Rock/rocky.mid"}));
    ASSERT_TRUE(tapRow("/Pop/Rock/rocky.mid"));
    EXPECT_EQ(loaded(), docs("Pop/Rock/rocky.mid"));
    EXPECT_TRUE(top().curIndexPathBelongsToSearchTableView());
    ASSERT_TRUE(ui().pressSearchCancel());
    ui().settle();
    EXPECT_EQ(selectedRows(), std::vector<ui::IndexPath>{}) << "the song is not one of this folder's";

    search("roll");
    ASSERT_TRUE(tapRow("/Pop/rock and roll.mid"));
    EXPECT_EQ(loaded(), docs("Pop/rock and roll.mid"));
    ASSERT_TRUE(ui().pressSearchCancel());
    ui().settle();
    // Counting from A as 0, R is section 17; the folder Rock takes row 0 there, which leaves row 1
    // for the song.
    EXPECT_EQ(selectedRows(), (std::vector<ui::IndexPath>{{17, 1}})) << "the same song is current in its folder's list";
}

TEST_P(FileSearchTest, RowsOfTheFoldersOwnListResolveInItsFolderWhileSearching)
{
    song("Pop/a.mid");
    song("Pop/b.mid");
    // A second b.mid at the top: resolving the row's name against the wrong folder would load this
    // one and fail the last check.
    song("b.mid");
    gSearchInEveryFolder = true;
    gFileDisplayType = 0;
    launchOnDevice();
    waitForTheTreeScan();
    ASSERT_TRUE(tapRow("Pop"));
    ASSERT_TRUE(tapRow("a.mid"));
    search("");   // the bar is up, the list dimmed, no text yet
    ASSERT_TRUE(top().isSearching());
    ASSERT_TRUE(engine().loadNextMidiFile());
    EXPECT_EQ(loaded(), docs("Pop/b.mid")) << "the next row of this folder, not the file of that name at the top";
}

TEST_P(FileSearchTest, ReadingTheTreeAgainEndsAnEmptySearchAndHoldsTheButtonOff)
{
    song("a.mid");
    gSearchInEveryFolder = true;
    launchOnDevice();
    waitForTheTreeScan();
    search("");
    // Recording begins after the first scan has finished, so the count of 2 at the end belongs to
    // the rescan alone.
    fndtest::NotificationRecorder scans(kSearchFilesDataModelNotification);
    fnd::NotificationCenter::defaultCenter().post(kRescanFilesNotification, delegate->searchFilesDataModel().get());
    // Checked before any time runs: the text and the disabled buttons are in place as soon as the
    // post returns.
    EXPECT_EQ(ui().searchBar()->text(), "Goodbye!");
    EXPECT_FALSE(barItem("Search")->isEnabled());
    EXPECT_FALSE(mainScreen().settingsBarButtonItem()->isEnabled());
    time.runMs(250);
    EXPECT_FALSE(top().isSearching());
    waitForTheTreeScan();
    EXPECT_TRUE(barItem("Search")->isEnabled());
    EXPECT_TRUE(mainScreen().settingsBarButtonItem()->isEnabled());
    EXPECT_EQ(scans.count(), 2u);
}

// The bar folds away as the search ends, squeezed to no height: each frame
// of the way is drawn, none thrown away (the window would show nothing).
TEST_P(FileSearchTest, TheBarFoldsAwayInFramesThatAreDrawn)
{
    song("a.mid");
    gSearchInEveryFolder = false;
    launchOnDevice();
    search("a");
    // Switched on after the search is up, so the fold is the animation under test. The setting is
    // global and is put back at the end for later tests.
    ui::SetAnimationsInstant(false);
    ASSERT_TRUE(ui().pressSearchCancel());
    ui::Window& window = *delegate->window();
    for (int frame = 1; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        time.runMs(50);
        ui().settle();
        // The top bar's grey, as every frame draws it.
        const gfx::Color bar = window.surface().makeImage()->pixelColor(int(window.bounds().width() / 2), 4);
        // The tolerance of 0.03 is about 7 steps of 255, so red from roughly 193 to 207 passes.
        EXPECT_NEAR(bar.red(), 200 / 255.0f, 0.03f);
        EXPECT_EQ(bar.alpha(), 1);
    }
    ui::SetAnimationsInstant(true);
}

ORV_BROWSER_DEVICES(FileSearchTest);

} // namespace
} // namespace browsertest
