// The current row of the Files list is the loaded song's: whatever reloads
// the list (a file copied in by another program, an order changed in
// Settings, a rename in Edit mode), the highlight, next, previous and the
// song the export and add buttons take stay with the song, not with the row
// number it had.

#include "BrowserFixture.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/Transport.h"
#include "library/BrowserSongChoice.h"
#include "library/FilesViewController.h"
#include "library/ORVFilesDataModel.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "shell/AppSettings.h"

#include <functional>

namespace browsertest {
namespace {

class CurrentRowTest : public BrowserFixture {
protected:
    CurrentRowTest()
    {
        gFileDisplayType = 0;
        gWhenSongEnds = 1;
        gSelectionStartsPlayback = false;
    }
    std::string loaded() const { return fnd::LastPathComponent(engine().pathToCurrentFile()); }
    // The file of the one highlighted row of the list shown.
    std::string highlighted() const
    {
        const auto selected = selectedRows();
        if (selected.size() != 1) return "(" + std::to_string(selected.size()) + " rows)";
        const auto& entries = top().fileArrayForSection(selected.front().section);
        return entries.at(size_t(selected.front().row))->fileName();
    }
    std::string chosenForExport() const { return fnd::LastPathComponent(ChooseBrowserSong(top()).fullPath); }
    // The current row is the loaded song's, and everything that starts from it does.
    void expectCurrentRowIs(const std::string& name, const std::string& next, const std::string& previous)
    {
        EXPECT_EQ(loaded(), name);
        EXPECT_EQ(highlighted(), name);
        EXPECT_EQ(chosenForExport(), name);
        ASSERT_TRUE(engine().loadNextMidiFile());
        EXPECT_EQ(loaded(), next);
        ASSERT_TRUE(engine().loadPrevioustMidiFile());
        ASSERT_TRUE(engine().loadPrevioustMidiFile());
        EXPECT_EQ(loaded(), previous);
    }
};

TEST_P(CurrentRowTest, AFileCopiedInFromOutsideLeavesTheCurrentRowOnTheLoadedSong)
{
    song("ba.mid");
    song("bc.mid");
    song("d.mid");
    launchOnDevice();
    ASSERT_TRUE(tapRow("bc.mid"));
    ASSERT_TRUE(fnd::FileManager::copyItem(writeSongOutside("bb.mid"), docs("bb.mid")));
    time.runMs(5500);
    ASSERT_EQ(top().fileArrayForSection(1).size(), 3u) << "the list has read the new file";
    expectCurrentRowIs("bc.mid", "d.mid", "bb.mid");
}

TEST_P(CurrentRowTest, ANewOrderFromSettingsLeavesTheCurrentRowOnTheLoadedSong)
{
    song("a.mid", "Zulu");
    song("b.mid", "Mike");
    song("c.mid", "Alpha");
    launchOnDevice();
    ASSERT_TRUE(tapRow("a.mid"));
    // Sequence names shown: the lists are read again and sort by them (c, b, a).
    gFileDisplayType = 1;
    fnd::NotificationCenter::defaultCenter().post(kRescanFilesNotificationName, nullptr);
    ui().settle();
    expectCurrentRowIs("a.mid", "c.mid", "b.mid");
}

TEST_P(CurrentRowTest, ARenameInEditModeLeavesTheCurrentRowOnTheRenamedSong)
{
    song("a.mid");
    song("m.mid");
    song("z.mid");
    launchOnDevice();
    ASSERT_TRUE(pressBarItem("Edit"));
    ASSERT_TRUE(tapRow("a.mid"));
    ASSERT_TRUE(answerAlert("y", "OK"));
    time.runMs(200);
    ASSERT_TRUE(pressBarItem("Done"));
    expectCurrentRowIs("y.mid", "z.mid", "m.mid");
}

TEST_P(CurrentRowTest, ASongTheListDoesNotHoldIsNoRowOfIt)
{
    song("a.mid");
    song("b.mid");
    song("c.mid");
    launchOnDevice();
    ASSERT_TRUE(tapRow("b.mid"));
    ASSERT_TRUE(fnd::FileManager::removeItem(docs("b.mid")));
    time.runMs(5500);
    EXPECT_EQ(selectedRows(), std::vector<ui::IndexPath>{}) << "no other song takes the highlight";
    EXPECT_EQ(ChooseBrowserSong(top()).outcome, BrowserSongChoice::Outcome::NoRow);
    ASSERT_TRUE(engine().loadNextMidiFile());
    EXPECT_EQ(loaded(), "a.mid") << "next starts from the top of the list";
}

// The list comes back to the loaded song after a reload with whole rows at
// its top: none half hidden under the section header it keeps there.
TEST_P(CurrentRowTest, AfterAReloadNoRowIsHalfUnderTheHeaderAtTheTop)
{
    for (char c = 'a'; c <= 'j'; ++c)
        for (int i = 0; i < 3; ++i) song(std::string(1, c) + std::to_string(i) + ".mid");
    launchOnDevice();
    auto cutRow = [&]() -> std::string {
        ui::TableView& table = *top().tableView();
        const float y = table.contentOffset().y;
        for (int s = 0; s < table.numberOfSections(); ++s) {
            const gfx::Rect section = table.rectForSection(s);
            if (y < section.y() || y >= section.maxY()) continue;
            const float below = y + table.rectForHeaderInSection(s).height();
            for (int r = 0; r < table.numberOfRowsInSection(s); ++r)
                if (const gfx::Rect row = table.rectForRowAtIndexPath({s, r}); row.y() < below && row.maxY() > below)
                    return top().fileArrayForSection(s).at(size_t(r))->fileName();
        }
        return "";
    };
    ASSERT_TRUE(tapRow("e1.mid"));
    ASSERT_TRUE(fnd::FileManager::copyItem(writeSongOutside("bb.mid"), docs("bb.mid")));
    time.runMs(5500);
    ASSERT_EQ(highlighted(), "e1.mid");
    EXPECT_EQ(cutRow(), "");
    fnd::NotificationCenter::defaultCenter().post(kRescanFilesNotificationName, nullptr);
    ui().settle();
    EXPECT_EQ(cutRow(), "");
}

// "Save edits?" waits over a tap while another program changes the folder:
// the answer loads the song tapped wherever its row went, and nothing when it
// has gone.
TEST_P(CurrentRowTest, TheAnswerToSaveEditsLoadsTheTappedSongNotTheRowItHad)
{
    song("a.mid");
    for (const char* name : {"ca.mid", "cc.mid", "cd.mid"}) song(name);
    launchOnDevice();
    gWhenToSaveEditFile = 2;
    struct Case {
        const char* tapped;
        std::function<bool()> change;
        size_t rowsAfter;
        const char* loads;
    } cases[] = {
        {"cc.mid", [&] { return fnd::FileManager::copyItem(writeSongOutside("cb.mid"), docs("cb.mid")); }, 4, "cc.mid"},
        {"cd.mid", [&] { return fnd::FileManager::removeItem(docs("cd.mid")); }, 3, "a.mid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tapped);
        ASSERT_TRUE(tapRow("a.mid"));
        engine().stop();
        SetSongModified(1);
        ASSERT_TRUE(tapRow(c.tapped));
        ASSERT_EQ(alert(), "MIDI file has changed.|Save edits?");
        ASSERT_TRUE(c.change());
        time.runMs(5500);
        ASSERT_EQ(top().fileArrayForSection(2).size(), c.rowsAfter) << "the list has read the folder again";
        ASSERT_TRUE(ui().pressAlertButton("No"));
        ui().settle();
        EXPECT_EQ(loaded(), c.loads);
        EXPECT_EQ(highlighted(), c.loads);
    }
}

ORV_BROWSER_DEVICES(CurrentRowTest);

} // namespace
} // namespace browsertest
