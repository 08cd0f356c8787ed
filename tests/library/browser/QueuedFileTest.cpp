// The queued song is a file, not a row number: whatever reloads the list
// that holds it (a file copied in or taken away by another program, a new
// order, the end of a search), the blink, the song the export buttons take
// and the song that plays when the playing one ends are the file the user
// queued, and a list that no longer holds that file holds no queue.

#include "BrowserFixture.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "library/BrowserSongChoice.h"
#include "library/FileInQueue.h"
#include "library/FilesViewController.h"
#include "library/ORVFilesDataModel.h"
#include "library/QueuedRowTableView.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/TableViewCell.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"

namespace browsertest {
namespace {

constexpr int kLongSong = 400;   // notes: it plays on through every wait below

class QueuedFileTest : public BrowserFixture {
protected:
    QueuedFileTest()
    {
        gFileDisplayType = 0;
        gWhenSongEnds = 3;
        gSelectionStartsPlayback = true;
        gSearchInEveryFolder = false;
    }
    std::string loaded() const { return fnd::LastPathComponent(engine().pathToCurrentFile()); }
    void playAndQueue(const std::string& playing, const std::string& queued)
    {
        engine().stop();
        ASSERT_TRUE(tapRow(playing));
        ASSERT_TRUE(engine().isPlaying());
        ASSERT_TRUE(tapRow(queued));
        ASSERT_TRUE(gFileInQueue->isValid());
    }
    // The file of the queued row, in the list shown.
    std::string queuedFile() const
    {
        const auto row = gFileInQueue->indexPath();
        if (!row) return "(none)";
        const auto& entries = top().fileArrayForSection(row->section);
        return size_t(row->row) < entries.size() ? entries[size_t(row->row)]->fileName() : "(past the end)";
    }
    // The queue holds `name`: its row is the file's, that row alone blinks,
    // the export buttons take it, and the end of the playing song plays it.
    void expectQueuedSongPlaysNext(const std::string& name, const std::string& playing)
    {
        ASSERT_TRUE(gFileInQueue->isValid());
        ASSERT_EQ(queuedFile(), name);
        EXPECT_EQ(fnd::LastPathComponent(ChooseBrowserSong(top()).fullPath), name);
        ui().settle();
        const auto queued = top().currentTableView()->cellForRowAtIndexPath(ToUiIndexPath(*gFileInQueue->indexPath()));
        ASSERT_TRUE(queued);
        const bool before = queued->isHighlighted();
        time.runMs(400);
        EXPECT_NE(queued->isHighlighted(), before) << "the queued row blinks";
        // A cell that blinked before the reload may show another row now.
        for (const auto& other : top().currentTableView()->visibleCells())
            if (other != queued) {
                EXPECT_NE(other->selectionStyle(), ui::TableViewCellSelectionStyle::None) << other->accessibilityTitle();
                EXPECT_FALSE(other->isHighlighted()) << other->accessibilityTitle();
            }
        EXPECT_EQ(loaded(), playing);
        endSong();
        EXPECT_EQ(loaded(), name);
        EXPECT_FALSE(gFileInQueue->isValid());
    }
};

TEST_P(QueuedFileTest, FilesCopiedInOrTakenAwayByAnotherProgramLeaveTheQueuedSongQueued)
{
    for (const char* name : {"ba.mid", "bc.mid", "bd.mid", "be.mid"}) song(name, "", kLongSong);
    launchOnDevice();
    playAndQueue("ba.mid", "bd.mid");
    // Ahead of it in the same section: its row number goes to another song.
    ASSERT_TRUE(fnd::FileManager::copyItem(writeSongOutside("bb.mid"), docs("bb.mid")));
    time.runMs(5500);
    ASSERT_EQ(top().fileArrayForSection(1).size(), 5u) << "the list has read the new file";
    expectQueuedSongPlaysNext("bd.mid", "ba.mid");

    playAndQueue("ba.mid", "be.mid");
    ASSERT_TRUE(fnd::FileManager::removeItem(docs("bb.mid")));
    ASSERT_TRUE(fnd::FileManager::removeItem(docs("bc.mid")));
    time.runMs(5500);
    ASSERT_EQ(top().fileArrayForSection(1).size(), 3u);
    expectQueuedSongPlaysNext("be.mid", "ba.mid");
}

TEST_P(QueuedFileTest, ANewOrderLeavesTheQueuedSongQueued)
{
    song("a.mid", "Zulu", kLongSong);
    song("b.mid", "Mike", kLongSong);
    song("c.mid", "Alpha", kLongSong);
    launchOnDevice();
    playAndQueue("a.mid", "c.mid");
    // Sequence names shown: the lists are read again and sort by them (c, b, a).
    gFileDisplayType = 1;
    fnd::NotificationCenter::defaultCenter().post(kRescanFilesNotificationName, nullptr);
    ui().settle();
    expectQueuedSongPlaysNext("c.mid", "a.mid");
}

TEST_P(QueuedFileTest, ASongTheListNoLongerHoldsIsQueuedNoMore)
{
    for (const char* name : {"ba.mid", "bb.mid", "bc.mid", "song.mid", "Pop/song.mid"}) song(name, "", kLongSong);
    gSearchInEveryFolder = true;
    gPrependFolderNamesWhenSearching = true;
    launchOnDevice();
    playAndQueue("ba.mid", "bb.mid");
    ASSERT_TRUE(fnd::FileManager::removeItem(docs("bb.mid")));
    time.runMs(5500);
    EXPECT_FALSE(gFileInQueue->isValid()) << "the queued song has gone";
    EXPECT_EQ(selectedRows(), (std::vector<ui::IndexPath>{{1, 0}})) << "bc.mid, now where bb.mid was, is not queued";
    endSong();
    EXPECT_EQ(loaded(), "ba.mid") << "nothing else plays in its place";

    // The search over every folder queues another folder's song of the same
    // name as one of this list: once the search ends, the list does not hold it.
    ORVFilesDataModel* tree = delegate->searchFilesDataModel().get();
    ASSERT_TRUE(tree);
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([tree] { return !tree->isScanningInBackground(); }, 10));
    ui().settle();
    engine().pauseContinue();
    ASSERT_TRUE(engine().isPlaying());
    ASSERT_TRUE(pressBarItem("Search"));
    ASSERT_TRUE(ui().typeInSearchBar("song"));
    ui().settle();
    ASSERT_TRUE(tapRow("/Pop/song.mid"));
    ASSERT_TRUE(gFileInQueue->isValid());
    ASSERT_TRUE(ui().pressSearchCancel());
    ui().settle();
    EXPECT_FALSE(gFileInQueue->isValid()) << "song.mid of this folder is another file";
    endSong();
    EXPECT_EQ(loaded(), "ba.mid");
}

ORV_BROWSER_DEVICES(QueuedFileTest);

} // namespace
} // namespace browsertest
