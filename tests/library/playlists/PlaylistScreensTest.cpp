// The Playlists tab in the real program: the list of playlists with its
// editing, one playlist played in each order with next, previous, random and
// shrink mode, adding songs through the add-mode file browser and its search,
// "Recently Played" and its Clear, the save-edits question, and the
// add-to-playlist picker of the Files tab.

#include "PlaylistsFixture.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Transport.h"
#include "library/AddToPlaylistViewController.h"
#include "library/BrowserSongChoice.h"
#include "library/AllPlaylistsViewController.h"
#include "library/ClonePlaylistViewController.h"
#include "library/CloudPlaylistMirror.h"
#include "library/FileInQueue.h"
#include "library/FilesViewController.h"
#include "library/OnePlaylistViewController.h"
#include "library/PlaylistFile.h"
#include "library/PlaylistStore.h"
#include "library/RecentlyPlayed.h"
#include "platform/cloud/KeyValueStore.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "support/foundation/FailingIo.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/TimeBase.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <filesystem>

namespace playliststest {
namespace {

using Strings = std::vector<std::string>;

// The settings these tests depend on are globals that keep their values from one test to the next,
// so the constructor sets each of them. The helpers return null when a step fails, which lets a
// test check a whole preparation with one assertion.
class PlaylistScreensTest : public PlaylistsFixture {
protected:
    PlaylistScreensTest()
    {
        // Rows and searches use file names only; the search test changes this setting to take in
        // sequence names.
        gFileDisplayType = 0;
        gDisplayBPMKeySignature = 0;
        gSearchInEveryFolder = false;
        // With this value the end of a song leads on to the next row, which the shrink test relies
        // on.
        gWhenSongEnds = 1;
        // The playlist's own order, as its file holds it.
        gPlayListSortType = 0;
        gSelectionStartsPlayback = false;
    }
    // "Gig" of these songs open, the row `playing` playing and the row
    // `queued` queued to play after it; null when a step fails.
    OnePlaylistViewController* queueInGig(const Strings& names, const std::string& playing, const std::string& queued)
    {
        Strings entries;
        // songWith writes the song file and returns the entry a playlist holds for it, such as
        // "Pop/c.mid".
        for (const std::string& name : names) entries.push_back(songWith(name, 120, 0, false));
        writePlaylist("Gig", entries);
        gWhenSongEnds = 3;
        // With this on, the first tap starts its song. A second tap while that song plays puts the
        // other one in the queue instead of loading it, so both the setting and the order of the
        // taps matter.
        gSelectionStartsPlayback = true;
        launchOnPlaylists();
        OnePlaylistViewController* gig = openPlaylist("Gig");
        // Rows are named by number and file, such as "2 - a.mid". The song must really be playing,
        // or the next tap would not queue.
        if (!gig || !tapRowOf(*gig->tableView(), playing) || !engine().isPlaying()) return nullptr;
        if (!tapRowOf(*gig->tableView(), queued) || !gFileInQueue->isValid()) return nullptr;
        return gig;
    }
    // "Gig" of edited.mid and these songs open, edited.mid loaded with
    // unsaved edits and "Save Edited File" on Ask First; null when a step fails.
    OnePlaylistViewController* editedInGig(const Strings& others)
    {
        // The edited song goes first, so its row is "1 - edited.mid" whatever songs follow.
        Strings entries{songWith("edited.mid", 120, 0, false)};
        for (const std::string& name : others) entries.push_back(songWith(name, 120, 0, false));
        writePlaylist("Gig", entries);
        launchOnPlaylists();
        OnePlaylistViewController* gig = openPlaylist("Gig");
        if (!gig || !tapRowOf(*gig->tableView(), "1 - edited.mid")) return nullptr;
        // Marks the song as edited without changing a note. It has to follow the tap, because a
        // newly loaded song counts as unmodified.
        SetSongModified(1);
        gWhenToSaveEditFile = 2;
        return gig;
    }
    // On the disk, once the program's saves have reached it.
    bool exists(const std::string& name) const
    {
        // Playlists are saved in the background, so a look at the disk without this wait could
        // come before the write.
        WaitForPlaylistSaves();
        return fnd::FileManager::fileExists(fnd::Sandbox::preferencesPath() + "/" + name);
    }
    // The controller on top of what `screen` presents.
    template <typename T> T* presentedBy(ui::ViewController& screen) const
    {
        // Gives null when nothing is presented or when the controller is of another type. The
        // result is a plain pointer that owns nothing, so it may be used only while the screen
        // still presents that controller.
        auto presented = screen.presentedViewController();
        // Some screens are presented inside a navigation controller; the one wanted is then the
        // top of its stack.
        if (auto* navigation = dynamic_cast<ui::NavigationController*>(presented.get()))
            return dynamic_cast<T*>(navigation->topViewController().get());
        return dynamic_cast<T*>(presented.get());
    }
};

TEST_F(PlaylistScreensTest, MakeRenameDeleteReorderAndClonePlaylists)
{
    launchOnPlaylists();
    AllPlaylistsViewController& screen = lists();
    ui::TableView& table = *screen.tableView();
    // A fresh start already has this one playlist. It keeps row 0 and can be neither edited nor
    // moved.
    EXPECT_EQ(rowTexts(table), (Strings{"Recently Played"}));
    EXPECT_FALSE(screen.canEditRowAtIndexPath(table, {0, 0}));
    EXPECT_FALSE(screen.canMoveRowAtIndexPath(table, {0, 0}));

    // New and Clone are among the bar buttons only while the list is being edited.
    ASSERT_TRUE(pressItemOf(screen, "Edit"));
    ASSERT_TRUE(table.isEditing());
    // A playlist's name becomes a file name, which cannot contain a slash, so "a/b" is stored as
    // "a-b". Each new playlist goes to the end of the list.
    for (const char* name : {"a/b", "Gig"}) {
        ASSERT_TRUE(pressItemOf(screen, "New"));
        ASSERT_TRUE(answerAlert(name, "OK"));
    }
    EXPECT_EQ(rowTexts(table), (Strings{"Recently Played", "a-b", "Gig"})) << "a slash becomes a dash";
    EXPECT_EQ(listFile(), (Strings{"Recently Played.playlist", "a-b.playlist", "Gig.playlist"}));
    EXPECT_TRUE(exists("a-b.playlist"));

    // Names that are turned down, each with the alert it brings: one already taken, one of blanks
    // only, and one a single letter too long.
    struct Refused {
        std::string typed, alert;
    } refused[] = {
        {"Gig", "File exists, select another name."},
        {" \t ", "A playlist name can not contain white space only. Please use another name."},
        {std::string(239, 'x'), "This playlist name is too long. Please use a shorter name."},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.typed);
        ASSERT_TRUE(pressItemOf(screen, "New"));
        ASSERT_TRUE(answerAlert(r.typed, "OK"));
        EXPECT_EQ(alert(), r.alert);
        ASSERT_TRUE(ui().pressAlertButton("OK"));
        // The list still has its three entries, so the refused name left nothing behind.
        EXPECT_EQ(listFile().size(), 3u);
    }
    ASSERT_TRUE(pressItemOf(screen, "New"));
    // 238 letters and the nine characters of ".playlist" make a file name of 247 bytes, which is
    // accepted; the 239 letters above made 248 and were refused.
    ASSERT_TRUE(answerAlert(std::string(238, 'y'), "OK"));
    EXPECT_EQ(alert(), "") << "the longest name whose file name fits is taken";
    EXPECT_TRUE(exists(std::string(238, 'y') + ".playlist"));

    // While the list is being edited, a tap on a row asks for a new name instead of opening the
    // playlist.
    ASSERT_TRUE(tapRowOf(table, "Gig"));
    ASSERT_TRUE(ui().alertField(0));
    EXPECT_EQ(ui().alertField(0)->text(), "Gig") << "the question opens with the name it changes";
    ASSERT_TRUE(answerAlert("Show", "OK"));
    EXPECT_TRUE(exists("Show.playlist"));
    EXPECT_FALSE(exists("Gig.playlist"));
    EXPECT_EQ(listFile()[2], "Show.playlist") << "renamed in its place";
    // A rename must not overwrite another playlist: the name is refused and Show keeps its file.
    ASSERT_TRUE(tapRowOf(table, "Show"));
    ASSERT_TRUE(answerAlert("a-b", "OK"));
    EXPECT_EQ(alert(), "File exists, select another name.");
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    EXPECT_TRUE(exists("Show.playlist"));
    ASSERT_TRUE(tapRowOf(table, "Recently Played"));
    EXPECT_EQ(alert(), "") << "the fixed first playlist keeps its name";

    // A drop on row 0 lands on row 1; the order is saved at once.
    ASSERT_TRUE(dragRow(table, 2, 0));
    EXPECT_EQ(listFile(), (Strings{"Recently Played.playlist", "Show.playlist", "a-b.playlist", std::string(238, 'y') + ".playlist"}));
    // Deleted from the bottom up: row 3 is the long name, and with it gone a-b is still on row 2.
    // The other way round the numbers would shift between the two calls.
    ASSERT_TRUE(deleteRow(table, 3));
    ASSERT_TRUE(deleteRow(table, 2));
    EXPECT_FALSE(exists("a-b.playlist"));
    EXPECT_EQ(rowTexts(table), (Strings{"Recently Played", "Show"}));

    // The same playlist is cloned twice to see the naming: "Show-cloned" is taken in the second
    // round, so that clone becomes "Show-cloned-1".
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(pressItemOf(screen, "Clone"));
        auto* picker = presentedBy<ClonePlaylistViewController>(screen);
        ASSERT_TRUE(picker);
        // Checked in the first round only, since the second picker also lists the first clone.
        if (i == 0) {
            EXPECT_EQ(rowTexts(*picker->tableView()), (Strings{"Recently Played", "Show"}));
        }
        ASSERT_TRUE(tapRowOf(*picker->tableView(), "Show"));
        ui().settle();
        EXPECT_FALSE(screen.presentedViewController()) << "the picker closes";
    }
    EXPECT_EQ(rowTexts(table), (Strings{"Recently Played", "Show", "Show-cloned", "Show-cloned-1"}));
    ASSERT_TRUE(pressItemOf(screen, "Done"));
    EXPECT_FALSE(table.isEditing());

    // A missing playlist file shows in red and does not open.
    WaitForPlaylistSaves();
    // The file is removed behind the program's back. The wait above matters, as a save still under
    // way could write the file again.
    fnd::FileManager::removeItem(fnd::Sandbox::preferencesPath() + "/Show-cloned.playlist");
    lists().reloadTableViewNotification();
    ASSERT_TRUE(tapRowOf(table, "Show-cloned (file is missing)"));
    EXPECT_EQ(alert(), "This playlist doesn't exist.");
    // No playlist screen was opened behind the alert.
    EXPECT_EQ(open(), nullptr);
}

TEST_F(PlaylistScreensTest, ACloneKeepsWhatTheListGainedWhileThePickerWasOpen)
{
    writePlaylist("Show", {});
    launchOnPlaylists();
    ASSERT_TRUE(pressItemOf(lists(), "Edit"));
    ASSERT_TRUE(pressItemOf(lists(), "Clone"));
    auto* picker = presentedBy<ClonePlaylistViewController>(lists());
    ASSERT_TRUE(picker);
    // Meanwhile another device's playlist arrives and the list screen reads the list again.
    writePlaylist("Remote", {});
    // The stored list has now grown since the picker was opened, which is the state the test is
    // about.
    ASSERT_EQ(listFile(), (Strings{"Recently Played.playlist", "Show.playlist", "Remote.playlist"}));
    fnd::NotificationCenter::defaultCenter().post(kReloadTableViewNotification, nullptr);
    ui().settle();
    ASSERT_TRUE(tapRowOf(*picker->tableView(), "Show"));
    ui().settle();
    // The clone is added to the list as it stands now. Adding it to the list the picker started
    // with would have dropped Remote.
    EXPECT_EQ(listFile(), (Strings{"Recently Played.playlist", "Show.playlist", "Remote.playlist", "Show-cloned.playlist"}));
    EXPECT_EQ(rowTexts(*lists().tableView()), (Strings{"Recently Played", "Show", "Remote", "Show-cloned"}));
}

// Another device reorders and renames the playlists while the picker is
// open: the picker shows the list as it is now, and a tap clones the
// playlist its row names.
TEST_F(PlaylistScreensTest, TheClonePickerFollowsTheListAndClonesThePlaylistItsRowNames)
{
    // The two playlists hold different songs, so the contents of the clone tell which one was
    // copied.
    writePlaylist("Gig", {"g.mid"});
    writePlaylist("Show", {"s.mid"});
    launchOnPlaylists();
    ASSERT_TRUE(pressItemOf(lists(), "Edit"));
    ASSERT_TRUE(pressItemOf(lists(), "Clone"));
    auto* picker = presentedBy<ClonePlaylistViewController>(lists());
    ASSERT_TRUE(picker);
    ASSERT_EQ(rowTexts(*picker->tableView()), (Strings{"Recently Played", "Gig", "Show"}));

    // A save still waiting could overwrite the files that are changed by hand below.
    WaitForPlaylistSaves();
    ASSERT_TRUE(fnd::FileManager::moveItem(fnd::Sandbox::preferencesPath() + "/Gig.playlist",
                                           fnd::Sandbox::preferencesPath() + "/Concert.playlist"));
    // The list is written straight to its file, as a change from outside would be, so the screens
    // learn of it only through the notification that follows.
    ASSERT_TRUE(fnd::WritePropertyListFile(
        fnd::Sandbox::preferencesPath() + "/AllPlayLists.plist",
        fnd::Value::Dictionary{{"Magic", kPlaylistListMagic},
                               {"Files", fnd::Value::Array{"Recently Played.playlist", "Show.playlist", "Concert.playlist"}}}));
    fnd::NotificationCenter::defaultCenter().post(kReloadTableViewNotification, nullptr);
    ui().settle();
    EXPECT_EQ(rowTexts(*picker->tableView()), (Strings{"Recently Played", "Show", "Concert"}));
    // Concert stands on row 2, where Show stood when the picker opened. A clone made from the old
    // rows would therefore hold s.mid; the right one holds g.mid.
    ASSERT_TRUE(tapRowOf(*picker->tableView(), "Concert"));
    ui().settle();
    EXPECT_EQ(listFile(), (Strings{"Recently Played.playlist", "Show.playlist", "Concert.playlist", "Concert-cloned.playlist"}));
    EXPECT_EQ(playlistOnDisk("Concert-cloned"), Strings{"g.mid"});
}

TEST_F(PlaylistScreensTest, APlaylistPlaysInEachSortOrder)
{
    // The values are chosen so that the orders can be told apart. Type 2 follows the second
    // argument downwards: 140, 120, 100, 80. Type 1 compares the whole entry without regard to
    // case, folder included, so Pop/c.mid comes after d.mid although its file name alone would put
    // it before.
    const Strings entries{songWith("d.mid", 120, -1, false), songWith("b.mid", 100, 1, false),
                          songWith("Pop/c.mid", 80, 0, true), songWith("a.mid", 140, 0, false)};
    struct Case {
        int32_t sortType;
        Strings order;
    } cases[] = {
        {0, entries},
        {1, {"a.mid", "b.mid", "d.mid", "Pop/c.mid"}},
        {2, {"a.mid", "d.mid", "b.mid", "Pop/c.mid"}},
        {3, {"a.mid", "b.mid", "d.mid", "Pop/c.mid"}},
    };
    // Each case has a playlist of its own, so none starts from an order that an earlier case left.
    for (const Case& c : cases) writePlaylist("Sorted" + std::to_string(c.sortType), entries);
    launchOnPlaylists();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sortType);
        gPlayListSortType = c.sortType;
        OnePlaylistViewController* playlist = openPlaylist("Sorted" + std::to_string(c.sortType));
        ASSERT_TRUE(playlist);
        // Opening a playlist does not make it the engine's source of songs; choosing a song in it
        // does.
        EXPECT_EQ(engine().playlistOwner(), nullptr);
        fnd::NotificationCenter::defaultCenter().post(kSortPlaylistFilesNotification, nullptr);
        // The row shows the file name without its folder, so the folder is taken off the entry.
        ASSERT_TRUE(tapRowOf(*playlist->tableView(), "1 - " + std::filesystem::path(c.order[0]).filename().string()));
        Strings played{loadedSong()};
        // Four steps from the first of four songs visit the other three and come back to the
        // first, so five names are collected.
        for (size_t i = 0; i < c.order.size(); ++i) {
            ASSERT_TRUE(engine().loadNextMidiFile());
            played.push_back(loadedSong());
        }
        Strings expected = c.order;
        expected.push_back(c.order[0]);
        EXPECT_EQ(played, expected) << "next walks the order and wraps";
        ASSERT_TRUE(engine().loadPrevioustMidiFile());
        EXPECT_EQ(loadedSong(), c.order.back()) << "previous wraps back";
        EXPECT_EQ(engine().playlistOwner(), playlist);
        // The pop lets the screen go, so `playlist` must not be used after it. The engine must
        // have dropped it as owner too, or its next step would reach a screen that is gone.
        mainScreen().playlistsNavigationController()->popViewController(false);
        ui().settle();
        EXPECT_EQ(engine().playlistOwner(), nullptr) << "a playlist that went is no owner";
    }
}

TEST_F(PlaylistScreensTest, ANewOrderLeavesTheCurrentRowOnTheLoadedSong)
{
    // In this order a.mid is on row 1; sorted by name the rows become a, b, c and it moves to row
    // 0.
    writePlaylist("Gig", {songWith("c.mid", 120, 0, false), songWith("a.mid", 120, 0, false), songWith("b.mid", 120, 0, false)});
    launchOnPlaylists();
    OnePlaylistViewController* playlist = openPlaylist("Gig");
    ASSERT_TRUE(playlist);
    ASSERT_TRUE(tapRowOf(*playlist->tableView(), "2 - a.mid"));
    gPlayListSortType = 1;
    fnd::NotificationCenter::defaultCenter().post(kSortPlaylistFilesNotification, nullptr);
    ui().settle();
    EXPECT_EQ(playlist->currentRow(), 0) << "a.mid comes first by name";
    EXPECT_EQ(playlist->tableView()->indexPathsForSelectedRows(), (std::vector<ui::IndexPath>{{0, 0}}));
    // From row 0 next gives b.mid. Had the current row stayed at 1, next would have given c.mid.
    ASSERT_TRUE(engine().loadNextMidiFile());
    EXPECT_EQ(loadedSong(), "b.mid");
}

TEST_F(PlaylistScreensTest, ANewOrderLeavesTheQueuedSongQueued)
{
    // a.mid plays from row 1 and c.mid is queued from row 0. Sorting by name moves them to rows 0
    // and 2, with b.mid between them.
    OnePlaylistViewController* playlist = queueInGig({"c.mid", "a.mid", "b.mid"}, "2 - a.mid", "1 - c.mid");
    ASSERT_TRUE(playlist);
    gPlayListSortType = 1;
    fnd::NotificationCenter::defaultCenter().post(kSortPlaylistFilesNotification, nullptr);
    ui().settle();
    ASSERT_TRUE(gFileInQueue->isValid());
    EXPECT_EQ(gFileInQueue->indexPath(), (IndexPath{0, 2})) << "c.mid comes last by name";
    // The selected rows come in no promised order, so they are sorted before the comparison.
    std::vector<ui::IndexPath> selected = playlist->tableView()->indexPathsForSelectedRows();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<ui::IndexPath>{{0, 0}, {0, 2}})) << "the playing song and the queued one";
    // The queue goes before the order of the list: without it b.mid, the row after a.mid, would
    // play.
    endSong();
    EXPECT_EQ(loadedSong(), "c.mid");
}

TEST_F(PlaylistScreensTest, RandomPlaysEverySongOnceBeforeRepeating)
{
    Strings entries;
    for (const char* name : {"a.mid", "b.mid", "c.mid", "d.mid"}) entries.push_back(songWith(name, 120, 0, false));
    writePlaylist("Mix", entries);
    // A playlist of a single song, for the case where random has nothing to choose from.
    writePlaylist("One", {entries[0]});
    launchOnPlaylists();
    OnePlaylistViewController* playlist = openPlaylist("Mix");
    ASSERT_TRUE(playlist);
    ASSERT_TRUE(tapRowOf(*playlist->tableView(), "1 - a.mid"));
    // The tapped song counts as played, so three draws must bring the other three; insert reports
    // false for a name that came before.
    std::set<std::string> played{loadedSong()};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(engine().randomlyLoadMidiFile());
        EXPECT_TRUE(played.insert(loadedSong()).second) << loadedSong() << " came again before every song played";
    }
    // All four have been played, so this draw can succeed only by starting over.
    EXPECT_TRUE(engine().randomlyLoadMidiFile()) << "a new cycle starts";
    mainScreen().playlistsNavigationController()->popViewController(false);
    ui().settle();

    playlist = openPlaylist("One");
    ASSERT_TRUE(playlist);
    ASSERT_TRUE(tapRowOf(*playlist->tableView(), "1 - a.mid"));
    EXPECT_FALSE(engine().randomlyLoadMidiFile()) << "one song has no other to draw";
    // Unlike random, next may come back to the same song, so a playlist of one goes on with it.
    ASSERT_TRUE(engine().loadNextMidiFile());
    EXPECT_EQ(loadedSong(), "a.mid");
}

TEST_F(PlaylistScreensTest, ShrinkModeRemovesEachSongOnceTheEngineMovedPastIt)
{
    Strings entries;
    for (const char* name : {"a.mid", "b.mid", "c.mid", "d.mid", "e.mid"}) entries.push_back(songWith(name, 120, 0, false));
    writePlaylist("Gig", entries);
    // On the phone held upright the rows are numbered without a dash, as in "3 c.mid", and the
    // button is called "Shrink".
    launchOnPlaylists("iphone", true);
    OnePlaylistViewController* playlist = openPlaylist("Gig");
    ASSERT_TRUE(playlist);
    ASSERT_TRUE(pressItemOf(*playlist, "Edit"));
    ASSERT_TRUE(pressItemOf(*playlist, "Shrink"));
    EXPECT_TRUE(playlist->shrinkMode());
    ASSERT_TRUE(pressItemOf(*playlist, "Done"));
    ASSERT_TRUE(tapRowOf(*playlist->tableView(), "3 c.mid"));

    // c.mid on row 2 ends and d.mid on row 3 is loaded. Removing c.mid then moves d.mid up to row
    // 2, so the current row has to be counted down with it.
    endSong();
    EXPECT_EQ(loadedSong(), "d.mid");
    EXPECT_EQ(playlistFile("Gig"), (Strings{"a.mid", "b.mid", "d.mid", "e.mid"})) << "the song that ended went";
    EXPECT_EQ(playlist->currentRow(), 2) << "the song now playing keeps its row";

    // After the first removal e.mid is the fourth and last row. When it ends, playing wraps to row
    // 0, and removing a row below leaves that number as it is.
    ASSERT_TRUE(tapRowOf(*playlist->tableView(), "4 e.mid"));
    endSong();
    EXPECT_EQ(loadedSong(), "a.mid") << "after the last row the first";
    EXPECT_EQ(playlistFile("Gig"), (Strings{"a.mid", "b.mid", "d.mid"}));
    EXPECT_EQ(playlist->currentRow(), 0);
    EXPECT_EQ(rowTexts(*playlist->tableView()), (Strings{"1 a.mid", "2 b.mid", "3 d.mid"}));
}

TEST_F(PlaylistScreensTest, DeletingAndMovingRowsSavesEachChangeAndKeepsTheCurrentSong)
{
    Strings entries;
    for (const char* name : {"a.mid", "b.mid", "c.mid"}) entries.push_back(songWith(name, 120, 0, false));
    writePlaylist("Gig", entries);
    launchOnPlaylists();
    OnePlaylistViewController* playlist = openPlaylist("Gig");
    ASSERT_TRUE(playlist);
    ui::TableView& table = *playlist->tableView();
    // The loaded song, b.mid, is the one whose row must be followed through the changes below.
    ASSERT_TRUE(tapRowOf(table, "2 - b.mid"));
    ASSERT_TRUE(pressItemOf(*playlist, "Edit"));
    // Takes a.mid away above the current song, which moves b.mid from row 1 to row 0.
    ASSERT_TRUE(deleteRow(table, 0));
    EXPECT_EQ(playlistOnDisk("Gig"), (Strings{"b.mid", "c.mid"})) << "each change is saved as it is made";
    // c.mid goes above b.mid, which is back on row 1 and now last, so next wraps round to c.mid.
    ASSERT_TRUE(dragRow(table, 1, 0));
    EXPECT_EQ(playlistOnDisk("Gig"), (Strings{"c.mid", "b.mid"}));
    ASSERT_TRUE(pressItemOf(*playlist, "Done"));
    EXPECT_EQ(rowTexts(table), (Strings{"1 - c.mid", "2 - b.mid"})) << "numbered again";
    EXPECT_EQ(playlistFile("Gig"), (Strings{"c.mid", "b.mid"}));
    ASSERT_TRUE(engine().loadNextMidiFile());
    EXPECT_EQ(loadedSong(), "c.mid") << "next goes on from the song that played, wherever it moved";

    // Outside editing mode a swiped row's Delete is saved at once.
    const gfx::Rect row = table.convertRectToView(table.rectForRowAtIndexPath({0, 1}), nullptr);
    // A drag of 120 to the left and only 3 down, so it is taken as a swipe on the row and not as
    // scrolling.
    ui().drag({row.midX(), row.midY()}, {row.midX() - 120, row.midY() + 3});
    ASSERT_TRUE(ui().tapTitle("Delete"));
    ui().settle();
    EXPECT_EQ(playlistFile("Gig"), (Strings{"c.mid"}));
}

// However the user leaves a playlist being edited (its back button, another
// tab, the end of the program), the editing ends as Done ends it: the rows
// dragged and deleted are in the file, and the playlist opens as it was left.
TEST_F(PlaylistScreensTest, LeavingAPlaylistWhileEditingItEndsTheEditingAndKeepsTheChanges)
{
    Strings entries;
    for (const char* name : {"a.mid", "b.mid", "c.mid"}) entries.push_back(songWith(name, 120, 0, false));
    // Each way of leaving has a playlist named after it, so no round sees the changes of another.
    for (const std::string way : {"back", "Files tab", "program end"}) {
        SCOPED_TRACE(way);
        writePlaylist(way, entries);
        launchOnPlaylists();
        OnePlaylistViewController* playlist = openPlaylist(way);
        ASSERT_TRUE(playlist);
        ASSERT_TRUE(pressItemOf(*playlist, "Edit"));
        // From a, b, c: moving row 2 to the top gives c, a, b, and deleting row 2 then removes
        // b.mid. Both kinds of change are still part of an open edit when the playlist is left.
        ASSERT_TRUE(dragRow(*playlist->tableView(), 2, 0));
        ASSERT_TRUE(deleteRow(*playlist->tableView(), 2));
        // Kept so that the table can be asked again after the change of tab, which leaves the
        // playlist screen open. The other two ways end that screen, so they do not use this
        // pointer.
        ui::TableView* table = playlist->tableView();
        if (way == "back") {
            ui::Button* button = mainScreen().playlistsNavigationController()->navigationBar().backButton();
            ASSERT_TRUE(button && ui().tapView(*button));
            ui().settle();
            EXPECT_EQ(open(), nullptr);
        } else if (way == "Files tab") {
            tapTab(kFilesTab);
            ui().settle();
            EXPECT_FALSE(table->isEditing()) << "the editing ended with the tab";
            tapTab(kPlaylistsTab);
            ui().settle();
            EXPECT_FALSE(table->isEditing());
        } else {
            // The program ends without Done having been pressed, so the next start shows only what
            // reached the disk.
            terminate();
            launchOnPlaylists();
        }
        EXPECT_EQ(playlistOnDisk(way), (Strings{"c.mid", "a.mid"}));
        // After a change of tab the playlist is still open and is looked at as it is; after the
        // other ways it may have to be opened from the list first.
        if (!open()) ASSERT_TRUE(openPlaylist(way));
        EXPECT_EQ(rowTexts(*open()->tableView()), (Strings{"1 - c.mid", "2 - a.mid"}));
        quit();
    }
}

TEST_F(PlaylistScreensTest, AddingSongsThroughTheBrowserAndItsSearchSortsTheWholePlaylist)
{
    // With sorting by name on, the songs added later must be sorted in among the old ones and not
    // left at the end.
    gPlayListSortType = 1;
    songWith("zulu.mid", 120, 0, false);
    songWith("Blues/blue moon.mid", 120, 0, false);
    songWith("Blues/old.mid", 120, 0, false);
    songWith("bluebird.kar", 120, 0, false);
    writePlaylist("Gig", {"zulu.mid"});
    for (const char* device : {"iphone", "ipad"}) {
        SCOPED_TRACE(device);
        // The program is taken down before each start. The application lets go of the delegate
        // first, because the lines below destroy it.
        ui::Application::shared().setDelegate(nullptr);
        driver.reset();
        delegate.reset();
        launchOnPlaylists(device, false);
        OnePlaylistViewController* playlist = openSongPicker("Gig");
        ASSERT_TRUE(playlist);
        ui::SearchBar* bar = ui().searchBar();
        ASSERT_TRUE(bar) << "the picker opens with its search bar";
        EXPECT_FALSE(bar->textField().isFirstResponder()) << "and leaves starting a search to the person";
        ASSERT_TRUE(ui().typeInSearchBar("blue"));
        // The "+" of a found song, as it shows above the folder's own list.
        auto plusOf = [&](const std::string& title) -> ui::View* {
            // A "+" counts only if it is enabled, sits in a cell of that title and has nothing
            // over it. The folder's own list lies under the results and can hold a row of the same
            // title. Adding a song disables its button, so null is also how the test sees that a
            // song was added.
            auto found = ui().findAll([&](const ui::View& v) {
                auto* button = dynamic_cast<const ui::Button*>(&v);
                auto* cell = v.superview() ? dynamic_cast<const ui::TableViewCell*>(v.superview()) : nullptr;
                return button && cell && button->buttonType() == ui::ButtonType::ContactAdd && button->isEnabled() &&
                       cell->accessibilityTitle() == title && ui().isOnTop(v);
            });
            return found.empty() ? nullptr : found.front();
        };
        ui::View* plus = plusOf("bluebird.kar");
        ASSERT_TRUE(plus) << ui().dumpTree();
        ASSERT_TRUE(ui().tapView(*plus));
        ui().settle();
        EXPECT_FALSE(plusOf("bluebird.kar")) << "a song is added once";
        // A found folder opens in another picker, its search bar shown too.
        ui::View* folderRow = ui().findByTitle("Blues");
        ASSERT_TRUE(folderRow) << ui().dumpTree();
        ASSERT_TRUE(ui().tapView(*folderRow));
        ui().settle();
        // This search runs in the second picker, for the Blues folder, and what it adds must reach
        // the same playlist as the first picker's song.
        ASSERT_TRUE(ui().typeInSearchBar("moon"));
        plus = plusOf("blue moon.mid");
        ASSERT_TRUE(plus) << ui().dumpTree();
        ASSERT_TRUE(ui().tapView(*plus));
        ui().settle();
        EXPECT_EQ(playlistFile("Gig"), (Strings{"zulu.mid"})) << "nothing is saved while the picker is open";
        // The phone shows the picker over the whole screen and closes it with Done; the pad shows
        // a popover, which closes on a tap outside it. Both ways must save.
        if (std::string(device) == "iphone") {
            ASSERT_TRUE(ui().pressSearchCancel());
            ui().settle();
            // Both lists have to agree on what was added: the song's button in the folder's list
            // is now disabled, while old.mid, which was not added, still has an active one.
            EXPECT_FALSE(plusOf("blue moon.mid")) << "a song added from the results shows as added in the folder";
            EXPECT_TRUE(plusOf("old.mid"));
            ASSERT_TRUE(ui().tapTitle("Done"));
        } else {
            ASSERT_TRUE(playlist->currentPopover());
            ui().tap({5, 5});   // outside the popover
        }
        ui().settle();
        // The folder takes part in the order: "bluebird.kar" comes before "Blues/blue moon.mid"
        // because b comes before s at the fifth letter, capitals not counting.
        EXPECT_EQ(playlistFile("Gig"), (Strings{"bluebird.kar", "Blues/blue moon.mid", "zulu.mid"}))
            << "the whole playlist sorted by name when the picker closed";
        EXPECT_TRUE(playlist->tableView()->isEditing()) << "the playlist stays in editing mode";
        // Puts the playlist back to its one song, so that the second device starts from the same
        // state.
        ORVPlaylist reset(ORVPlaylist::pathForName("Gig"));
        *reset.fileArray() = {"zulu.mid"};
        reset.save();
    }
}

TEST_F(PlaylistScreensTest, SongsAddedWithThePickerStillOpenAreKeptWhenTheProgramEnds)
{
    songWith("a.mid", 120, 0, false);
    songWith("b.mid", 120, 0, false);
    writePlaylist("Gig", {"a.mid"});
    for (const std::string device : {"iphone", "ipad"}) {
        SCOPED_TRACE(device);
        // Both rounds use the same file, so it is set back to one song before the program starts
        // and reads it.
        ORVPlaylist reset(ORVPlaylist::pathForName("Gig"));
        *reset.fileArray() = {"a.mid"};
        ASSERT_TRUE(reset.save());
        launchOnPlaylists(device, false);
        ASSERT_TRUE(openSongPicker("Gig"));
        // Picks the one "+" that belongs to b.mid and is not covered by another view; the count
        // below makes sure that it is the only one.
        auto plus = ui().findAll([this](const ui::View& v) {
            auto* button = dynamic_cast<const ui::Button*>(&v);
            auto* cell = v.superview() ? dynamic_cast<const ui::TableViewCell*>(v.superview()) : nullptr;
            return button && cell && button->buttonType() == ui::ButtonType::ContactAdd && cell->accessibilityTitle() == "b.mid" &&
                   ui().isOnTop(v);
        });
        ASSERT_EQ(plus.size(), 1u) << ui().dumpTree();
        ASSERT_TRUE(ui().tapView(*plus.front()));
        ui().settle();
        // The picker is still open here, and closing it is what saves in the usual course, so the
        // end of the program has to do that work itself.
        terminate();
        EXPECT_EQ(playlistOnDisk("Gig"), (Strings{"a.mid", "b.mid"})) << "saved before the program's end";
        quit();
    }
}

TEST_F(PlaylistScreensTest, APlaylistThatGoesWhileSongsAreAddedTakesItsPickerWithIt)
{
    songWith("a.mid", 120, 0, false);
    songWith("b.mid", 120, 0, false);
    writePlaylist("Gig", {"a.mid"});
    for (const char* device : {"iphone", "ipad"}) {
        SCOPED_TRACE(device);
        launchOnPlaylists(device, false);
        OnePlaylistViewController* playlist = openSongPicker("Gig");
        ASSERT_TRUE(playlist);
        // A weak pointer can tell whether the screen has been destroyed without keeping it alive.
        // After the pop below, `playlist` itself must not be used.
        std::weak_ptr<ui::ViewController> screen = playlist->weak_from_this();
        // The "+" buttons stand for the picker: as long as one can be seen uncovered, the picker
        // is still on the screen.
        auto shownPluses = [this] {
            return ui().findAll([this](const ui::View& v) {
                auto* b = dynamic_cast<const ui::Button*>(&v);
                return b && b->buttonType() == ui::ButtonType::ContactAdd && ui().isOnTop(v);
            });
        };
        ASSERT_FALSE(shownPluses().empty()) << "the picker is open";
        // A change from another device takes the Playlists tab back to its list.
        mainScreen().popOpenPlaylistIfShown();
        // Gives the closing time to run to its end, after which nothing should hold the screen any
        // longer.
        ui().advanceMs(1000);
        ASSERT_TRUE(screen.expired()) << "the playlist screen is let go";
        EXPECT_TRUE(shownPluses().empty()) << "and its picker went with it";
        EXPECT_FALSE(mainScreen().playlistsNavigationController()->presentedViewController());
        // Nothing was chosen in the picker, so the playlist has to be as it was before.
        EXPECT_EQ(playlistFile("Gig"), (Strings{"a.mid"}));
    }
}

TEST_F(PlaylistScreensTest, TheSearchFindsNamesFoldersAndSequenceNamesAndKeepsTheChosenSong)
{
    songWith("Blues/old.mid", 120, 0, false);
    songWith("Straße.mid", 120, 0, false);
    songWith("tune.mid", 120, 0, false, "Moonlight");
    songWith("zulu.mid", 120, 0, false);
    // The order is mixed on purpose, so that a row number in the results differs from the one in
    // the playlist.
    writePlaylist("Gig", {"zulu.mid", "Blues/old.mid", "tune.mid", "Straße.mid"});
    launchOnPlaylists();
    OnePlaylistViewController* gig = openPlaylist("Gig");
    ASSERT_TRUE(gig);
    // When a step fails, the lambda returns a text that no case expects, so the comparison at the
    // caller fails and shows the reason.
    auto search = [&](const std::string& text) {
        if (!pressItemOf(*gig, "Search") || !ui().typeInSearchBar(text) || !gig->sdc()) return Strings{"<no search>"};
        return rowTexts(*gig->sdc()->searchResultsTableView());
    };
    // The search controller goes only once the closing has run, so time passes before the check. A
    // failed assertion in here leaves the lambda, not the whole test.
    auto endSearch = [&] {
        ASSERT_TRUE(ui().pressSearchCancel());
        ui().advanceMs(500);
        ASSERT_FALSE(gig->sdc());
    };
    // Each case has the display type, the text typed and the titles expected. Titles of results
    // have no row number, only the space that would follow it.
    struct Case {
        int displayType;
        std::string text;
        Strings found;
    };
    for (const Case& c : {Case{0, "blues", {" old.mid"}},             // a folder's name finds its songs
                          Case{0, "moon", {}},                         // file names only
                          Case{2, "moon", {" (Moonlight) - tune.mid"}},  // and sequence names
                          Case{1, "tune", {}},                         // sequence names only
                          Case{0, "STRASSE", {" Straße.mid"}},         // case folded in any script
                          Case{0, ".mid", {}}}) {                      // never the extension
        SCOPED_TRACE(c.text);
        // The display type decides both what a row shows and which names the search looks through,
        // so it is set before the search opens.
        gFileDisplayType = c.displayType;
        EXPECT_EQ(search(c.text), c.found);
        endSearch();
    }
    gFileDisplayType = 0;
    // zulu.mid has no e. old.mid has none either but is found through its folder, Blues. tune.mid
    // is therefore row 1 of the results and row 2 of the playlist.
    ASSERT_EQ(search("e"), (Strings{" old.mid", " tune.mid", " Straße.mid"}));
    ASSERT_TRUE(tapRowOf(*gig->sdc()->searchResultsTableView(), " tune.mid"));
    EXPECT_EQ(loadedSong(), "tune.mid");
    endSearch();
    EXPECT_EQ(gig->currentRow(), 2) << "the chosen song's row in the whole playlist";
    EXPECT_EQ(gig->tableView()->indexPathsForSelectedRows(), (std::vector<ui::IndexPath>{{0, 2}}));
    // Straße.mid is on row 3, right after tune.mid in the playlist. A row taken from the results
    // would have led elsewhere.
    EXPECT_TRUE(engine().loadNextMidiFile());
    EXPECT_EQ(loadedSong(), "Straße.mid") << "and the playlist goes on from there";
}

TEST_F(PlaylistScreensTest, RecentlyPlayedFillsFromOtherListsAndClearsAfterAsking)
{
    songWith("a.mid", 120, 0, false);
    songWith("b.mid", 120, 0, false);
    writePlaylist("Gig", {"a.mid", "b.mid"});
    launchOnPlaylists();
    OnePlaylistViewController* gig = openPlaylist("Gig");
    ASSERT_TRUE(gig);
    // a.mid is played first and b.mid after it, and the newest goes to the top, so the list
    // becomes b, a.
    ASSERT_TRUE(tapRowOf(*gig->tableView(), "1 - a.mid"));
    ASSERT_TRUE(engine().loadNextMidiFile());
    mainScreen().playlistsNavigationController()->popViewController(false);
    ui().settle();
    EXPECT_EQ(playlistFile("Recently Played"), (Strings{"b.mid", "a.mid"}));

    OnePlaylistViewController* recent = openPlaylist("Recently Played");
    ASSERT_TRUE(recent);
    EXPECT_FALSE(pressItemOf(*recent, "Edit")) << "Recently Played has Clear in place of Edit";
    // Were songs played from this list recorded too, a.mid would jump to the top and the rows
    // would move under the person using them.
    ASSERT_TRUE(tapRowOf(*recent->tableView(), "2 - a.mid"));
    EXPECT_EQ(playlistFile("Recently Played"), (Strings{"b.mid", "a.mid"})) << "its own songs are not added again";
    ASSERT_TRUE(pressItemOf(*recent, "Clear"));
    EXPECT_EQ(alert(), "Clear list?");
    // Cancel must leave both entries; only OK empties the list.
    ASSERT_TRUE(ui().pressAlertButton("Cancel"));
    EXPECT_EQ(playlistFile("Recently Played").size(), 2u);
    ASSERT_TRUE(pressItemOf(*recent, "Clear"));
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    ui().settle();
    EXPECT_EQ(playlistFile("Recently Played"), Strings{});
    EXPECT_EQ(recent->tableView()->numberOfRowsInSection(0), 0);
    // The cleared list is still the one the engine plays from, so next finds no song and reports
    // false.
    EXPECT_FALSE(engine().loadNextMidiFile()) << "an empty playlist owns no song";
}

TEST_F(PlaylistScreensTest, TheSaveEditsQuestionHoldsNavigationAndAFailedYesKeepsTheEdits)
{
    OnePlaylistViewController* playlist = editedInGig({"other.mid"});
    ASSERT_TRUE(playlist);
    // The loaded song has unsaved edits, so this tap brings up the question, and the tapped song
    // has to wait for the answer.
    ASSERT_TRUE(tapRowOf(*playlist->tableView(), "2 - other.mid"));
    EXPECT_EQ(alert(), "MIDI file has changed.|Save edits?");
    EXPECT_EQ(ui().boldAlertButtons(), Strings{"Yes"}) << "the button Return presses";
    EXPECT_EQ(gSaveEditsAlertShowing, 1) << "the question holds next, previous and the queue";
    EXPECT_FALSE(engine().loadNextMidiFile());
    // Makes every write fail as on a read-only disk. The error number matters, because its system
    // text ends the message checked below.
    fnd::SetWriteFunctionForTesting([](int, const void*, size_t) -> ssize_t {
        errno = EROFS;
        return -1;
    });
    ASSERT_TRUE(ui().pressAlertButton("Yes"));
    ui().settle();
    // Put back as soon as the save has failed, so that later writes work again.
    fnd::SetWriteFunctionForTesting(nullptr);
    EXPECT_EQ(alert(), "edited.mid|Failed saving file.\ncannot write \"" + engine().pathToCurrentFile() + "\": Read-only file system");
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    // Time enough for a second question to appear, if the failed save were to bring one.
    ui().advanceMs(500);
    EXPECT_EQ(alert(), "") << "asked once, not again by itself";
    EXPECT_EQ(loadedSong(), "edited.mid");
    EXPECT_TRUE(IsSongModified()) << "the edits are kept";
    EXPECT_EQ(gSaveEditsAlertShowing, 0);

    // The same tap asks again, since the edits are still there. This time No drops them and lets
    // the other song load.
    ASSERT_TRUE(tapRowOf(*playlist->tableView(), "2 - other.mid"));
    ASSERT_TRUE(ui().pressAlertButton("No"));
    ui().settle();
    EXPECT_EQ(loadedSong(), "other.mid");
    EXPECT_FALSE(IsSongModified());
}

// While "Save edits?" waits over another song tapped in a list, the edited
// song holds where it is: Cancel and Escape leave it there, playing on if it
// played, and only No or Yes stop it for the tapped song.
TEST_F(PlaylistScreensTest, TheQuestionHoldsTheEditedSongWhereItIsUntilTheTappedSongMayCome)
{
    const std::string edited = "edited.mid";
    // Long enough that the song does not reach its end while the questions are asked.
    song(edited, "", 40);   // 20 beats
    songWith("other.mid", 120, 0, false);
    writePlaylist("Gig", {edited, "other.mid"});
    gWhenToSaveEditFile = 2;
    launchOnPlaylists();
    OnePlaylistViewController* gig = openPlaylist("Gig");
    ASSERT_TRUE(gig);
    // A position well past the start, so that a song held in place can be told from one set back
    // to its beginning.
    const int32_t at = kSongStartTick + 4 * 192;
    // The same checks run for a tap in the Files list and for one in the playlist. The playlist's
    // rows carry numbers, so its function puts the right one before the name.
    struct List {
        const char* name;
        std::function<bool(const std::string&)> tap;
    } lists[] = {
        {"Files", [&](const std::string& song) { return tapRow(song); }},
        {"Gig", [&](const std::string& song) { return tapRowOf(*gig->tableView(), (song == edited ? "1 - " : "2 - ") + song); }},
    };
    for (const List& list : lists) {
        tapTab(list.name == std::string("Files") ? kFilesTab : kPlaylistsTab);
        ui().settle();
        for (const bool played : {true, false}) {
            for (const bool escape : {false, true}) {
                SCOPED_TRACE(std::string(list.name) + (played ? " playing" : " paused") + (escape ? " Escape" : " Cancel"));
                // True at the start and again for the second list, which begins with other.mid
                // loaded. The mark is cleared first, or this tap would itself bring up the
                // question.
                if (loadedSong() != edited) {
                    SetSongModified(0);
                    ASSERT_TRUE(list.tap(edited));
                }
                // Stopping first gives a known state: the position can be set, and pauseContinue,
                // which toggles, then starts the song from there. Without that call the song stays
                // paused at the position.
                engine().stop();
                GetPlayerState()->nextTick = at;
                if (played) engine().pauseContinue();
                SetSongModified(1);
                ASSERT_TRUE(list.tap("other.mid"));
                ASSERT_EQ(alert(), "MIDI file has changed.|Save edits?");
                EXPECT_FALSE(engine().isPlaying()) << "held while the question waits";
                // Not an exact comparison, because a playing song has moved on a little before the
                // question stops it.
                EXPECT_GE(GetPlayerState()->nextTick.load(), at) << "where it was, not at its start";
                if (escape) {
                    EXPECT_TRUE(ui().pressKey({ui::Key::Escape}));
                } else {
                    EXPECT_TRUE(ui().pressAlertButton("Cancel"));
                }
                ui().settle();
                EXPECT_EQ(loadedSong(), edited);
                // Leaving the question brings back the state before it: a song that played goes
                // on, a paused one stays paused.
                EXPECT_EQ(engine().isPlaying(), played);
                EXPECT_GE(GetPlayerState()->nextTick.load(), at);
            }
        }
        // The last round left edited.mid loaded with its edits, so this tap asks once more, and No
        // finally lets the other song in.
        ASSERT_TRUE(list.tap("other.mid"));
        ASSERT_TRUE(ui().pressAlertButton("No"));
        ui().settle();
        EXPECT_EQ(loadedSong(), "other.mid") << list.name;
        EXPECT_EQ(GetPlayerState()->nextTick.load(), kSongStartTick) << "the tapped song from its start";
    }
}

TEST_F(PlaylistScreensTest, TheAnswerToSaveEditsLoadsTheTappedSongWhereANewOrderPutIt)
{
    // The rows are edited, z, b. Sorted by name they become b, edited, z, so the tapped b.mid
    // moves from row 2 to row 0 and z.mid takes its old place.
    OnePlaylistViewController* playlist = editedInGig({"z.mid", "b.mid"});
    ASSERT_TRUE(playlist);
    ASSERT_TRUE(tapRowOf(*playlist->tableView(), "3 - b.mid"));
    ASSERT_EQ(alert(), "MIDI file has changed.|Save edits?");
    gPlayListSortType = 1;
    // The order changes while the question is still open, so whatever remembers the tapped row has
    // to follow the song.
    fnd::NotificationCenter::defaultCenter().post(kSortPlaylistFilesNotification, nullptr);
    ui().settle();
    // edited.mid is on row 1 after the sorting and is still the loaded song.
    EXPECT_EQ(playlist->tableView()->indexPathsForSelectedRows(), (std::vector<ui::IndexPath>{{0, 1}}))
        << "until the answer the edited song is the current row";
    ASSERT_TRUE(ui().pressAlertButton("No"));
    ui().settle();
    // Loading row 2 as it was tapped would have brought z.mid.
    EXPECT_EQ(loadedSong(), "b.mid") << "the song tapped, not the one that came to its row";
    EXPECT_EQ(playlist->currentRow(), 0);
    EXPECT_EQ(playlist->tableView()->indexPathsForSelectedRows(), (std::vector<ui::IndexPath>{{0, 0}}));
}

// A song chosen among the search results stays the current row when the
// search ends, whatever the results were meanwhile: next goes on from it.
TEST_F(PlaylistScreensTest, TheSongChosenInASearchIsTheCurrentRowAfterIt)
{
    // Each case names the songs, the text typed before the tap, the result tapped, the text typed
    // after it, the row expected in the whole playlist and the song that next must bring.
    struct Case {
        const char* label;
        Strings playlist;
        std::string typedBefore, tapped, typedAfter;
        int row;
        std::string next;
    } cases[] = {
        // The results change after the tap: another song comes to the tapped row's number.
        {"narrowed", {"ab1.mid", "ab2.mid", "xa.mid", "ab3.mid"}, "a", " xa.mid", "b", 2, "ab3.mid"},
        // Names that differ only in case are different songs.
        {"case", {"Song.mid", "song.mid", "tail.mid"}, "song", " song.mid", "", 1, "tail.mid"},
    };
    // Writing a playlist needs its songs on the disk, so the lambda called on the spot creates
    // each file while it collects the entries.
    for (const Case& c : cases) writePlaylist(c.label, [&] {
        Strings entries;
        for (const std::string& name : c.playlist) entries.push_back(songWith(name, 120, 0, false));
        return entries;
    }());
    launchOnPlaylists();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OnePlaylistViewController* playlist = openPlaylist(c.label);
        ASSERT_TRUE(playlist);
        ASSERT_TRUE(pressItemOf(*playlist, "Search"));
        ASSERT_TRUE(ui().typeInSearchBar(c.typedBefore));
        ASSERT_TRUE(playlist->sdc());
        ASSERT_TRUE(tapRowOf(*playlist->sdc()->searchResultsTableView(), c.tapped));
        // In the first case xa.mid was row 2 of the results. After this typing it is no longer
        // among them and ab3.mid has row 2, so a choice remembered by its row would end on
        // ab3.mid.
        ASSERT_TRUE(ui().typeInSearchBar(c.typedAfter));
        ASSERT_TRUE(ui().pressSearchCancel());
        ui().advanceMs(500);
        EXPECT_EQ(playlist->currentRow(), c.row);
        EXPECT_EQ(playlist->tableView()->indexPathsForSelectedRows(), (std::vector<ui::IndexPath>{{0, c.row}}));
        // Next starts from the chosen song: from xa.mid on row 2 to ab3.mid, and from song.mid on
        // row 1 to tail.mid.
        ASSERT_TRUE(engine().loadNextMidiFile());
        EXPECT_EQ(loadedSong(), c.next);
        mainScreen().playlistsNavigationController()->popViewController(false);
        ui().settle();
    }
}

TEST_F(PlaylistScreensTest, AddToPlaylistTakesTheSearchResultAndMarksFollowPlaylists)
{
    song("alpha.mid");
    song("azz.mid");
    // One is made before Two, so they stand on rows 1 and 2 below "Recently Played".
    writePlaylist("One", {});
    writePlaylist("Two", {});
    launch();
    ASSERT_TRUE(pressBarItem("Search"));
    ASSERT_TRUE(ui().typeInSearchBar("zz"));
    ASSERT_TRUE(tapRow("azz.mid")) << "row 0 of the results; row 0 of the folder's list is alpha.mid";
    ASSERT_TRUE(pressBarItem("+"));
    auto* picker = presentedBy<AddToPlaylistViewController>(top());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->fileName(), "azz.mid");
    ASSERT_TRUE(tapRowOf(*picker->tableView(), "Two"));
    ASSERT_TRUE(pressItemOf(*picker, "Done"));
    EXPECT_EQ(alert(), "Added\n\n\"azz.mid\"\n\nto\n\n1 playlists");
    // The message closes by itself and takes the picker with it, so the time advanced is a little
    // over the half second.
    ui().advanceMs(600);
    EXPECT_FALSE(top().presentedViewController()) << "closed after half a second";
    EXPECT_EQ(playlistFile("Two"), (Strings{"azz.mid"}));
    EXPECT_EQ(playlistFile("One"), Strings{});

    // "Two" moves above "One": its mark goes with it.
    lists().moveRowAtIndexPath(*lists().tableView(), {0, 2}, {0, 1});
    // Ends the search first, since alpha.mid is not among the results for "zz".
    ASSERT_TRUE(ui().pressSearchCancel());
    ASSERT_TRUE(tapRow("alpha.mid"));
    ASSERT_TRUE(pressBarItem("+"));
    picker = presentedBy<AddToPlaylistViewController>(top());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->fileName(), "alpha.mid");
    ui::TableView& table = *picker->tableView();
    // Reads the mark from the cell on the screen, so the row must be one the table shows.
    auto checked = [&](int row) { return table.cellForRowAtIndexPath({0, row})->accessoryType() == ui::TableViewCellAccessory::Checkmark; };
    // Two was marked on row 2 when azz.mid was added. The mark is remembered from that time for
    // the playlist, not for its row.
    EXPECT_TRUE(checked(1)) << "Two, now on row 1";
    EXPECT_FALSE(checked(2)) << "One, now on row 2";
    ASSERT_TRUE(pressItemOf(*picker, "Clear"));
    // Clear took away all marks, so Done has no playlist to add to: the picker stays open and has
    // to be closed with Cancel.
    ASSERT_TRUE(pressItemOf(*picker, "Done")) << "disabled but still tappable in the tree";
    EXPECT_EQ(playlistFile("One"), Strings{});
    ASSERT_TRUE(pressItemOf(*picker, "Cancel"));
    ui().settle();
    EXPECT_FALSE(top().presentedViewController());
}

// The Files list highlights the song loaded now, found by its path,
// whichever list loaded it (none where its folder does not hold it), and its
// add and export buttons take that song; next and previous go on in the list
// that loaded it.
TEST_F(PlaylistScreensTest, TheFilesListHighlightsAndActsOnTheSongWhicheverListLoadedIt)
{
    for (const char* name : {"a.mid", "b.mid", "d.mid", "Pop/c.mid"}) songWith(name, 120, 0, false);
    writePlaylist("Gig", {"b.mid", "Pop/c.mid"});
    launch();
    // Joins the names of the selected rows with commas, so one comparison shows both a missing
    // highlight and one too many.
    auto highlighted = [&] {
        std::string names;
        for (const ui::IndexPath& row : selectedRows())
            names += (names.empty() ? "" : ",") + top().fileArrayForSection(row.section).at(size_t(row.row))->fileName();
        return names;
    };
    // Tells which song the add button would take by opening its picker and cancelling it, so no
    // playlist changes. When no picker comes, the text of the alert is returned and the comparison
    // shows why.
    auto addButtonTakes = [&]() -> std::string {
        if (!pressBarItem("+")) return "<no button>";
        auto* picker = presentedBy<AddToPlaylistViewController>(top());
        if (!picker) return alert();
        const std::string taken = picker->fileName();
        pressItemOf(*picker, "Cancel");
        ui().settle();
        return taken;
    };
    // Switches to the Playlists tab, taps the row and comes back to Files even if the tap failed.
    // A playlist left open by an earlier call is used again, since its list cannot be tapped while
    // it is open.
    auto playFromGig = [&](const std::string& row) {
        tapTab(1);
        OnePlaylistViewController* gig = open() ? open() : openPlaylist("Gig");
        const bool tapped = gig && tapRowOf(*gig->tableView(), row);
        tapTab(0);
        return tapped;
    };
    // The Files list first loads a.mid itself, so the highlight has to move when the playlist then
    // loads b.mid.
    ASSERT_TRUE(tapRow("a.mid"));
    ASSERT_TRUE(playFromGig("1 - b.mid"));
    EXPECT_EQ(highlighted(), "b.mid");
    EXPECT_EQ(ChooseBrowserSong(top()).fullPath, docs("b.mid")) << "what Export sends";

    ASSERT_TRUE(engine().loadNextMidiFile());
    EXPECT_EQ(loadedSong(), "Pop/c.mid") << "next goes on in the playlist";
    EXPECT_EQ(highlighted(), "") << "Documents itself does not hold it";
    // The buttons act on the loaded song even when the folder shown has no row for it.
    EXPECT_EQ(ChooseBrowserSong(top()).fullPath, docs("Pop/c.mid"));
    ASSERT_TRUE(engine().loadPrevioustMidiFile());
    EXPECT_EQ(loadedSong(), "b.mid");
    EXPECT_EQ(highlighted(), "b.mid");
    EXPECT_EQ(addButtonTakes(), "b.mid");

    // A song that fails to load leaves no highlight; the song then played from the playlist has it.
    ASSERT_TRUE(fnd::FileManager::removeItem(docs("d.mid")));
    // The row is still in the list although its file is gone, so the tap reaches the loading and
    // fails there.
    ASSERT_TRUE(tapRow("d.mid"));
    EXPECT_EQ(alert(), "Failed to load file.|d.mid");
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    EXPECT_EQ(highlighted(), "");
    // The playlist has been on b.mid all along, but the failed load took the highlight away, so
    // this tap has to bring it back.
    ASSERT_TRUE(playFromGig("1 - b.mid"));
    EXPECT_EQ(highlighted(), "b.mid");
    EXPECT_EQ(addButtonTakes(), "b.mid");
}

TEST_F(PlaylistScreensTest, BarButtonsStandInTheirOrderFromTheRightEdge)
{
    song("a.mid");
    writePlaylist("Gig", {"a.mid"});
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        const bool pad = std::string(device) == "ipad";
        // The pad is held sideways and the phone upright.
        launchOnPlaylists(device, !pad);
        // Settles first, so that the buttons of the new state are in the bar when their titles are
        // read, starting at the right edge.
        auto shown = [this](ui::ViewController& screen) {
            ui().settle();
            return uitest::UiDriver::rightBarTitlesFromEdge(screen.navigationItem());
        };
        ASSERT_TRUE(pressItemOf(lists(), "Edit"));
        EXPECT_EQ(shown(lists()), (Strings{"Done", "New", "Clone"}));
        ASSERT_TRUE(pressItemOf(lists(), "Done"));

        OnePlaylistViewController* playlist = openPlaylist("Gig");
        ASSERT_TRUE(playlist);
        EXPECT_EQ(shown(*playlist), (Strings{"Edit", "Search"}));
        ASSERT_TRUE(pressItemOf(*playlist, "Edit"));
        // Only the name of the shrink button depends on the device; the order is the same on both.
        EXPECT_EQ(shown(*playlist), (Strings{"Done", pad ? "Auto Shrink" : "Shrink", "+"}));
        ASSERT_TRUE(pressItemOf(*playlist, "Done"));
        mainScreen().playlistsNavigationController()->popViewController(false);
        OnePlaylistViewController* recent = openPlaylist("Recently Played");
        ASSERT_TRUE(recent);
        EXPECT_EQ(shown(*recent), (Strings{"Clear", "Search"}));

        tapTab(0);
        gFilesLeftNavBarDisplayFlags = 7;  // the phone's default leaves out add to playlist
        // The flags are read when the buttons are set up, so the bar has to be built again after
        // the change.
        top().configureLeftNavigationBarButtons();
        ASSERT_TRUE(tapRow("a.mid"));
        ASSERT_TRUE(pressBarItem("+"));
        auto* picker = presentedBy<AddToPlaylistViewController>(top());
        ASSERT_TRUE(picker);
        EXPECT_EQ(shown(*picker), (Strings{"Done", "Cancel"}));
        ASSERT_TRUE(pressItemOf(*picker, "Cancel"));
    }
}

TEST_F(PlaylistScreensTest, WithCloudSyncTheListFollowsAnotherDeviceAndAPlaylistDeletedHereStaysDeleted)
{
    // Set before the launch, so the program starts with the mirror at work.
    gCloudSyncPlaylists = true;
    launchOnPlaylists();
    // A second store on the same account folder plays the part of the other device. What one of
    // them writes reaches the other only when both have synchronised.
    cloud::KeyValueStore other{cloud::KeyValueStore::defaultStore().accountFolder()};
    ASSERT_TRUE(pressItemOf(lists(), "Edit"));
    ASSERT_TRUE(pressItemOf(lists(), "New"));
    ASSERT_TRUE(answerAlert("Gig", "OK"));
    ASSERT_TRUE(pressItemOf(lists(), "Done"));
    other.synchronize();
    bool announced = false;
    // The record of a change to the list is found by its contents and not by its key, which the
    // test does not know beforehand.
    for (const auto& [key, value] : other.dictionaryRepresentation())
        if (const auto* record = value.asDictionary(); record && record->count("AllPlaylistsNewName"))
            announced = record->at("AllPlaylistsNewName") == fnd::Value("Gig.playlist");
    EXPECT_TRUE(announced) << "the new playlist reaches the other device";

    // The other device makes a playlist; it arrives at this device's next synchronisation.
    const double at = SecondsSinceReferenceDate();
    const Strings names{"Recently Played.playlist", "Gig.playlist", "Remote.playlist"};
    // The other device sends two records: this one with the playlist and its songs, and a second
    // one with the new list of playlists and the name that was added to it.
    other.setObject("Remote.playlist", fnd::Value::Dictionary{
                                           {"TypeID", 11},
                                           {"LastUsed", at},
                                           {"OnePlaylistFileName", "Remote.playlist"},
                                           {"OnePlaylistData", fnd::Value::Dictionary{{"Magic", kPlaylistMagic},
                                                                                      {"Files", fnd::Value::Array{"a.mid"}}}}});
    other.setObject("APL_remote", fnd::Value::Dictionary{
                                      {"TypeID", 10},
                                      {"LastUsed", at},
                                      {"AllPlaylistsFileName", "AllPlayLists.plist"},
                                      {"AllPlaylistsSubType", int64_t{kPlaylistCreated}},
                                      {"AllPlaylistsNewName", "Remote.playlist"},
                                      {"AllPlaylistsData", fnd::Value::Dictionary{{"Magic", kPlaylistListMagic},
                                                                                  {"Files", fnd::Value::Array(names.begin(), names.end())}}}});
    ASSERT_TRUE(other.synchronize());
    // The first store has written its records; now this device has to fetch them, and the time
    // advanced below lets the program take them in.
    cloud::KeyValueStore::defaultStore().synchronize();
    ui().advanceMs(50);
    // Asserted, because the deletion below goes by row number and needs Remote on row 2.
    ASSERT_EQ(listFile(), names);
    EXPECT_EQ(playlistFile("Remote"), Strings{"a.mid"});

    // Deleted here, it stays deleted when the program starts again.
    lists().reloadTableViewNotification();
    ASSERT_TRUE(pressItemOf(lists(), "Edit"));
    ASSERT_TRUE(deleteRow(*lists().tableView(), 2));
    // Ends this run of the program so that the next start reads the account again. The other
    // device's records must not bring the deleted playlist back.
    ui::Application::shared().setDelegate(nullptr);
    driver.reset();
    delegate.reset();
    launchOnPlaylists();
    ui().advanceMs(300);
    EXPECT_EQ(listFile(), (Strings{"Recently Played.playlist", "Gig.playlist"})) << "after a relaunch too";
    EXPECT_FALSE(std::filesystem::exists(fnd::Sandbox::preferencesPath() + "/Remote.playlist"));
    EXPECT_EQ(rowTexts(*lists().tableView()), (Strings{"Recently Played", "Gig"}));
}

TEST_F(PlaylistScreensTest, PlaylistsFollowWhatTheFilesTabRenamesAndMoves)
{
    gCloudSyncPlaylists = true;
    songWith("a.mid", 120, 0, false);
    // One folder's name is the beginning of the other's, so a rename of Pop that compared only the
    // first letters would also change Pop Songs.
    songWith("Pop/b.mid", 120, 0, false);
    songWith("Pop Songs/c.mid", 120, 0, false);
    // a.mid stands in the playlist twice, so every occurrence has to be followed and not just the
    // first.
    writePlaylist("Gig", {"a.mid", "Pop/b.mid", "Pop Songs/c.mid", "a.mid"});
    writePlaylist("Other", {"Pop Songs/c.mid"});
    launchOnPlaylists();
    OnePlaylistViewController* gig = openPlaylist("Gig");
    ASSERT_TRUE(gig);
    // Playing the song also puts it into "Recently Played", another list whose entry must follow
    // it.
    ASSERT_TRUE(tapRowOf(*gig->tableView(), "1 - a.mid"));
    ASSERT_EQ(playlistFile("Recently Played"), Strings{"a.mid"});

    // In the Files tab: the song renamed, the folder renamed, the song moved into it.
    tapTab(0);
    ASSERT_TRUE(pressBarItem("Edit"));
    // The name is typed without an extension and the song keeps its own, so a.mid becomes
    // Alpha.mid. A folder simply takes the name typed.
    for (const auto& [row, typed] : {std::pair{"a.mid", "Alpha"}, std::pair{"Pop", "Jazz"}}) {
        ASSERT_TRUE(tapRow(row)) << row;
        ASSERT_TRUE(answerAlert(typed, "OK"));
        ui().advanceMs(300);
    }
    ASSERT_TRUE(moveWithPicker({"Alpha.mid"}, "Jazz"));
    ASSERT_TRUE(fnd::FileManager::fileExists(docs("Jazz/Alpha.mid")));

    // a.mid became Alpha.mid and then Jazz/Alpha.mid, Pop/b.mid became Jazz/b.mid with its folder,
    // and the third entry was not touched.
    const Strings followed{"Jazz/Alpha.mid", "Jazz/b.mid", "Pop Songs/c.mid", "Jazz/Alpha.mid"};
    EXPECT_EQ(playlistFile("Gig"), followed);
    EXPECT_EQ(playlistFile("Recently Played"), Strings{"Jazz/Alpha.mid"});
    EXPECT_EQ(playlistFile("Other"), Strings{"Pop Songs/c.mid"}) << "a folder whose name begins the same is another folder";
    // The playlist left open shows where its songs are now, and a device that mirrors it hears of it.
    tapTab(1);
    for (const std::string& text : rowTexts(*gig->tableView()))
        EXPECT_EQ(text.find("missing"), std::string::npos) << text;
    // Reads the record that other devices would receive; it must hold the entries as they are
    // after the last move.
    const fnd::Value record = cloud::KeyValueStore::defaultStore().objectForKey("Gig.playlist");
    ASSERT_FALSE(record.isNull());
    EXPECT_EQ(*record.find("OnePlaylistData")->find("Files"), fnd::Value(fnd::Value::Array(followed.begin(), followed.end())));
}

// A disk that refuses the playlists' saves (full, or the folder not
// writable) is told once, with its reason, until a save works again; what was
// changed stays on the screens and reaches the disk with the next save that
// works: the entries a rename rewrote, a song added to a playlist, the songs played.
TEST_F(PlaylistScreensTest, SavesTheDiskRefusesAreToldOnceAndWrittenByTheNextOneThatWorks)
{
    for (const char* name : {"a.mid", "b.mid", "c.mid"}) song(name);
    folder("Pop");
    writePlaylist("Gig", {"c.mid"});
    launch();
    ASSERT_TRUE(tapRow("a.mid"));
    // A failed save is reported from the background, so the saves are waited for and the screen
    // settles before the alert is read. Empty means that nothing was reported.
    auto refusal = [&] {
        WaitForPlaylistSaves();
        ui().settle();
        return alert();
    };
    ASSERT_EQ(refusal(), "");

    fnd::SetWriteFunctionForTesting(&fndtest::DiskFullWrite);
    ASSERT_TRUE(pressBarItem("Edit"));
    // Moving c.mid changes the entry in Gig to "Pop/c.mid". The file itself is moved; only the
    // save of the playlist fails.
    ASSERT_TRUE(moveWithPicker({"c.mid"}, "Pop"));
    const std::string told = refusal();
    // Only the heading is compared as a whole; the text after the bar is searched for the playlist
    // and the system's reason.
    EXPECT_EQ(told.substr(0, told.find('|')), "The playlists could not be saved.");
    EXPECT_NE(told.find("Gig.playlist"), std::string::npos) << told;
    EXPECT_NE(told.find("No space left on device"), std::string::npos) << told;
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    mainScreen().filesNavigationController()->popToRootViewController(false);
    ui().settle();

    // Loading b.mid adds it to "Recently Played", so a second playlist is now waiting to be saved.
    ASSERT_TRUE(tapRow("b.mid"));
    ASSERT_TRUE(pressBarItem("+"));
    auto* picker = presentedBy<AddToPlaylistViewController>(top());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(tapRowOf(*picker->tableView(), "Gig"));
    ASSERT_TRUE(pressItemOf(*picker, "Done"));
    ui().advanceMs(1100);
    EXPECT_EQ(refusal(), "") << "told once";
    // The disk still has what was saved before it filled up: neither the move nor the added song
    // is there, and b.mid is missing from the songs played.
    EXPECT_EQ(playlistOnDisk("Gig"), Strings{"c.mid"});
    EXPECT_EQ(playlistOnDisk("Recently Played"), Strings{"a.mid"});
    tapTab(1);
    OnePlaylistViewController* gig = openPlaylist("Gig");
    ASSERT_TRUE(gig);
    EXPECT_EQ(rowTexts(*gig->tableView()), (Strings{"1 - c.mid", "2 - b.mid"})) << "the changes stay on the screen";
    // playlistFile gives the playlist as the program holds it, while playlistOnDisk gives what was
    // last written; here the two differ.
    EXPECT_EQ(playlistFile("Gig"), (Strings{"Pop/c.mid", "b.mid"}));

    fnd::SetWriteFunctionForTesting(nullptr);
    // Playing this song changes only "Recently Played", yet the save it sets off must also write
    // Gig, which has been waiting since the refusals.
    ASSERT_TRUE(tapRowOf(*gig->tableView(), "1 - c.mid"));
    EXPECT_EQ(refusal(), "");
    EXPECT_EQ(playlistOnDisk("Gig"), (Strings{"Pop/c.mid", "b.mid"}));
    EXPECT_EQ(playlistOnDisk("Recently Played"), (Strings{"Pop/c.mid", "b.mid", "a.mid"}));

    // Once a save has worked, the next refusal is told again.
    fnd::SetWriteFunctionForTesting(&fndtest::DiskFullWrite);
    ASSERT_TRUE(tapRowOf(*gig->tableView(), "2 - b.mid"));
    const std::string again = refusal();
    // Taken away before the program ends, so that the last save can succeed.
    fnd::SetWriteFunctionForTesting(nullptr);
    EXPECT_EQ(again.substr(0, again.find('|')), "The playlists could not be saved.");

    // Still waiting as the program ends: written before it has ended.
    terminate();
    // Read straight from the file and not through the playlist helpers, so it shows what the
    // program itself had written by its end.
    const auto stored = fnd::ReadPropertyListFile(fnd::Sandbox::preferencesPath() + "/Recently Played.playlist");
    ASSERT_TRUE(stored && stored->find("Files"));
    // b.mid moved to the top when it was played again and is listed once, not twice.
    EXPECT_EQ(*stored->find("Files"), fnd::Value(fnd::Value::Array{"b.mid", "Pop/c.mid", "a.mid"}));
}

TEST_F(PlaylistScreensTest, AQueuedSongRenamedInTheFilesTabStaysQueued)
{
    // Row 1 plays and row 3 is queued, so the queued song is not the one that would follow in the
    // list.
    OnePlaylistViewController* gig = queueInGig({"a.mid", "b.mid", "c.mid"}, "1 - a.mid", "3 - c.mid");
    ASSERT_TRUE(gig);
    engine().pauseContinue();   // paused, the queue waits for next
    ASSERT_FALSE(engine().isPlaying());
    tapTab(0);
    ASSERT_TRUE(pressBarItem("Edit"));
    ASSERT_TRUE(tapRow("c.mid"));
    ASSERT_TRUE(answerAlert("Cee", "OK"));
    ui().advanceMs(300);
    ASSERT_TRUE(pressBarItem("Done"));
    tapTab(1);
    ASSERT_TRUE(gFileInQueue->isValid());
    // Without the queue, next from a.mid would give b.mid. The queue therefore still holds the
    // song, and under its new name.
    ASSERT_TRUE(engine().loadNextMidiFile());
    EXPECT_EQ(loadedSong(), "Cee.mid");
    EXPECT_EQ(engine().playlistOwner(), gig) << "played as the playlist's queued song";
}

TEST_F(PlaylistScreensTest, ScreensRenderOnEveryDeviceAndOrientation)
{
    songWith("Pop/Blue Moon.mid", 120, 2, false, "Blue Moon");
    songWith("Tango.kar", 96, -3, true, "Tango");
    // gone.mid has no file, so the pictures also show how a missing song looks.
    writePlaylist("Gig", {"Pop/Blue Moon.mid", "Tango.kar", "gone.mid"});
    gDisplayBPMKeySignature = 3;
    const char* build = std::getenv("ORV_BINARY_DIR");
    const std::string folder = std::string(build ? build : "/tmp") + "/screens/playlists";
    std::filesystem::create_directories(folder);
    for (const char* device : {"ipad", "iphone", "iphone5", "iphone6"})
        for (bool portrait : {false, true}) {
            SCOPED_TRACE(std::string(device) + (portrait ? " portrait" : " landscape"));
            // Each of the eight pairs of device and orientation gets a program of its own, with
            // the old delegate taken from the application before it is destroyed.
            ui::Application::shared().setDelegate(nullptr);
            driver.reset();
            delegate.reset();
            launchOnPlaylists(device, portrait);
            const std::string stem = folder + "/" + device + (portrait ? "-portrait" : "-landscape");
            ASSERT_TRUE(pressItemOf(lists(), "Edit"));
            EXPECT_TRUE(ui().renderPNG(stem + "-list-editing.png"));
            ASSERT_TRUE(pressItemOf(lists(), "Done"));
            OnePlaylistViewController* playlist = openPlaylist("Gig");
            ASSERT_TRUE(playlist);
            // The form of a row's title depends on the device, so the title is read from the cell
            // instead of being written out here.
            ASSERT_TRUE(tapRowOf(*playlist->tableView(), playlist->tableView()->cellForRowAtIndexPath({0, 0})->accessibilityTitle()));
            EXPECT_TRUE(ui().renderPNG(stem + "-playlist.png"));
            // A picture of a real screen takes more than this many bytes, so a nearly empty file
            // is noticed.
            EXPECT_TRUE(std::filesystem::file_size(stem + "-playlist.png") > 1000);
            ASSERT_TRUE(pressItemOf(*playlist, "Edit"));
            // The button has one name on the phone and another on the pad; whichever is there is
            // pressed.
            ASSERT_TRUE(pressItemOf(*playlist, "Shrink") || pressItemOf(*playlist, "Auto Shrink"));
            EXPECT_TRUE(ui().renderPNG(stem + "-playlist-editing.png"));
            {
                // The first row dragged past the middle of the second, which has made room for it.
                ui::TableView& rows = *playlist->tableView();
                // Touches are given in window coordinates, and converting to a null view gives
                // those.
                const gfx::Rect first = rows.convertRectToView(rows.rectForRowAtIndexPath({0, 0}), nullptr);
                // The grip is at the right edge of the row, and half its width inwards is its
                // middle.
                const gfx::Point grip{first.maxX() - ui::TableViewCell::kReorderWidth / 2, first.midY()};
                const int finger = ui().touchDown(grip);
                // Starting in the middle of the first row, one row height reaches the middle of
                // the second, and the other 0.3 goes past it, which makes that row give way.
                ui().touchMove(finger, {grip.x, grip.y + first.height() * 1.3f});
                ui().advanceMs(300);
                EXPECT_TRUE(ui().renderPNG(stem + "-playlist-dragging.png"));
                // Cancelled rather than lifted, so the row is not dropped in its new place and the
                // playlist keeps its order for the pictures that follow.
                ui().touchCancel(finger);
                ui().settle();
            }
            ASSERT_TRUE(pressItemOf(*playlist, "+"));
            EXPECT_TRUE(ui().renderPNG(stem + "-add-picker.png"));
            ASSERT_TRUE(ui().typeInSearchBar("o"));
            EXPECT_TRUE(ui().renderPNG(stem + "-add-picker-search.png"));
        }
}

} // namespace
} // namespace playliststest
