// The Files tab on the real Documents folder of a temporary home: folders and
// back, the 27 sections and their index, a tapped song loading into the
// engine, next, previous and random through a folder, the queued row, the
// save-edits rules, and whatever else Documents may hold.

#include "BrowserFixture.h"

#include "engine/EngineNotifications.h"
#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/Sequencer.h"
#include "engine/Transport.h"
#include "library/FileInQueue.h"
#include "library/FilesViewController.h"
#include "library/PlaylistFile.h"
#include "library/RecentlyPlayed.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/AlertSurface.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "support/foundation/NotificationRecorder.h"
#include "util/SandboxPaths.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace browsertest {
namespace {

using Strings = std::vector<std::string>;

class FileBrowserTest : public BrowserFixture {
protected:
    FileBrowserTest()
    {
        gFileDisplayType = 0;   // rows show file names
        gWhenSongEnds = 1;
    }
    std::string loaded() const { return engine().isFileLoaded() ? fnd::LastPathComponent(engine().pathToCurrentFile()) : ""; }
    Strings recentlyPlayed() const
    {
        ORVPlaylist list(PreferencesDirectoryPath() + "/" + RecentlyPlayed::fileName());
        return list.fileArray() ? *list.fileArray() : Strings{};
    }
    // Pushes the browser of a folder below Documents, as a tap on its row does.
    void open(const std::string& relative)
    {
        mainScreen().filesNavigationController()->pushViewController(
            ui::ViewController::make<FilesViewController>(docs(relative)), false);
        ui().settle();
    }
};

TEST_P(FileBrowserTest, FoldersOpenAndCloseAndTheListHasItsSectionsAndIndex)
{
    song("alpha.mid");
    song("Beta.kar");
    song("1999.mid");
    song("Pop/inner.mid");
    song("Pop/Rock/deep.mid");
    sandbox.writeFile("Documents/notes.txt", "no song");
    launchOnDevice();
    {
        EXPECT_EQ(rows(), (Strings{"A:alpha.mid", "B:Beta.kar", "P:Pop/", "#:1999.mid"}));
        ui::TableView& table = *root().tableView();
        EXPECT_EQ(table.sectionIndexTitles().size(), 27u) << "the index lists every section";
        EXPECT_EQ(table.rectForHeaderInSection(2).height(), 0) << "an empty section has no header";
        const float row = root().myComputeHeightForRowOrHeader(false);
        EXPECT_EQ(table.rectForHeaderInSection(0).height(), std::ceil(row * 0.7f));
        EXPECT_EQ(root().title(), "All MIDI Files");

        ASSERT_TRUE(tapRow("Pop"));
        EXPECT_EQ(top().title(), "Pop");
        EXPECT_EQ(rows(), (Strings{"I:inner.mid", "R:Rock/"}));
        ASSERT_TRUE(tapRow("Rock"));
        EXPECT_EQ(rows(), (Strings{"D:deep.mid"}));
        EXPECT_TRUE(tapRow("deep.mid"));
        EXPECT_EQ(loaded(), "deep.mid");
        for (const char* back : {"Rock", "Pop"}) {
            ui::Button* button = mainScreen().filesNavigationController()->navigationBar().backButton();
            ASSERT_TRUE(button && ui().tapView(*button)) << back;
            ui().settle();
        }
        EXPECT_EQ(&top(), &root());
        EXPECT_EQ(recentlyPlayed().front(), "Pop/Rock/deep.mid") << "stored as a path below Documents";
    }
}

// A folder that cannot be read opens saying so and why, not as an empty folder.
TEST_P(FileBrowserTest, AFolderThatCannotBeReadSaysWhy)
{
    song("Gone/a.mid");
    song("Locked/b.mid");
    launchOnDevice();
    ASSERT_TRUE(fnd::FileManager::removeItem(docs("Gone")));   // by another program, before the list follows
    ASSERT_EQ(chmod(docs("Locked").c_str(), 0), 0);
    struct Case {
        const char* folder;
        int error;
    } cases[] = {{"Gone", ENOENT}, {"Locked", EACCES}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        if (c.error == EACCES && geteuid() == 0) continue;   // root reads every folder
        ASSERT_TRUE(tapRow(c.folder));
        EXPECT_EQ(rows(), Strings{});
        EXPECT_NE(ui().findByTitle("The folder \u201c" + std::string(c.folder) + "\u201d cannot be read: " + std::strerror(c.error) + "."),
                  nullptr);
        mainScreen().filesNavigationController()->popViewController(false);
        ui().settle();
    }
    chmod(docs("Locked").c_str(), 0755);
}

TEST_P(FileBrowserTest, ATappedSongLoadsAndPlaysAndGoesFirstInRecentlyPlayed)
{
    song("a.mid");
    song("b.mid", "", 40);
    launchOnDevice();
    ASSERT_TRUE(tapRow("b.mid"));
    EXPECT_EQ(loaded(), "b.mid");
    EXPECT_EQ(engine().playlistOwner(), &root());
    EXPECT_TRUE(engine().isPlaying()) << "a song chosen is a song heard";
    // One wake of the sequencer, as the timer thread makes it.
    time.advanceMs(500);
    SequencerTick();
    const auto messages = synth.messageBytes();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const auto& m) {
        return m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0;
    })) << "its notes reach the synthesiser";
    EXPECT_EQ(recentlyPlayed(), (Strings{"b.mid"}));
    EXPECT_EQ(selectedRows(), (std::vector<ui::IndexPath>{{1, 0}}));

    gSelectionStartsPlayback = false;
    engine().stop();
    ASSERT_TRUE(tapRow("a.mid"));
    EXPECT_EQ(loaded(), "a.mid");
    EXPECT_FALSE(engine().isPlaying());
    EXPECT_EQ(selectedRows(), (std::vector<ui::IndexPath>{{0, 0}})) << "the row before is no longer current";
    EXPECT_EQ(recentlyPlayed(), (Strings{"a.mid", "b.mid"}));
}

TEST_P(FileBrowserTest, NextPreviousAndRandomWalkTheFolderAndAlwaysEnd)
{
    song("Three/a.mid");
    song("Three/b.mid");
    song("Three/c.mid");
    song("Mixed/a.mid");
    folder("Mixed/b folder");
    song("Mixed/c.mid");
    song("One/solo.mid");
    folder("Folders/Alpha");
    folder("Folders/Omega");
    for (int i = 0; i < 35; ++i) folder("Many/S" + std::to_string(100 + i));
    song("Many/Song.mid");
    launchOnDevice();
    struct Step {
        const char* action;   // "next", "previous", "random"
        bool loads;
        const char* then;     // the song loaded afterwards ("" for the one before)
    };
    struct Case {
        const char* folder;
        const char* first;    // tapped first; "" for none
        std::vector<Step> steps;
    } cases[] = {
        {"Three", "b.mid", {{"next", true, "c.mid"}, {"next", true, "a.mid"}, {"previous", true, "c.mid"}}},
        {"Mixed", "a.mid", {{"next", true, "c.mid"}, {"previous", true, "a.mid"}}},
        // The only file: next does not come round to it, previous reloads it.
        {"One", "solo.mid", {{"next", false, "solo.mid"}, {"random", false, "solo.mid"}, {"previous", true, "solo.mid"}}},
        {"Folders", "", {{"next", false, ""}, {"previous", false, ""}, {"random", false, ""}}},
        // Every folder renews the budget, going either way.
        {"Many", "Song.mid", {{"next", true, "Song.mid"}, {"previous", true, "Song.mid"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        open(c.folder);
        engine().stop();
        if (*c.first) {
            ASSERT_TRUE(tapRow(c.first));
        }
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.action);
            const std::string before = loaded();
            const std::string what = step.action;
            const bool loads = what == "next" ? engine().loadNextMidiFile()
                               : what == "previous" ? engine().loadPrevioustMidiFile()
                                                    : engine().randomlyLoadMidiFile();
            EXPECT_EQ(loads, step.loads);
            EXPECT_EQ(loaded(), *step.then ? std::string(step.then) : before);
        }
        mainScreen().filesNavigationController()->popViewController(false);
    }
}

TEST_P(FileBrowserTest, RandomPlaysEveryFileOnceBeforeAnyComesAgain)
{
    for (const char* name : {"a.mid", "b.mid", "c.mid"}) song(name);
    launchOnDevice();
    ASSERT_TRUE(tapRow("a.mid"));
    std::set<std::string> round;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(engine().randomlyLoadMidiFile());
        round.insert(loaded());
    }
    EXPECT_EQ(round.size(), 3u);
    // The round is complete: the next one starts afresh, never with the song that ended it.
    for (int i = 0; i < 20; ++i) {
        const std::string before = loaded();
        ASSERT_TRUE(engine().randomlyLoadMidiFile());
        EXPECT_NE(loaded(), before);
    }
}

TEST_P(FileBrowserTest, ARowTappedWhileASongPlaysWaitsBlinkingAndPlaysNext)
{
    for (const char* name : {"a.mid", "b.mid", "c.mid"}) song(name, "", 400);
    folder("Pop");
    gWhenSongEnds = 3;
    launchOnDevice();
    ASSERT_TRUE(tapRow("a.mid"));
    ASSERT_TRUE(engine().isPlaying());
    ASSERT_TRUE(tapRow("b.mid"));
    EXPECT_EQ(loaded(), "a.mid") << "the song that plays goes on";
    ASSERT_TRUE(gFileInQueue->isValid());
    EXPECT_EQ(gFileInQueue->indexPath(), (IndexPath{1, 0}));
    ui::TableViewCell* queued = cell("b.mid");
    ASSERT_TRUE(queued);
    const bool before = queued->isHighlighted();
    time.runMs(400);
    EXPECT_NE(queued->isHighlighted(), before) << "the queued row blinks";

    ASSERT_TRUE(tapRow("b.mid"));
    EXPECT_FALSE(gFileInQueue->isValid()) << "tapped again, it waits no longer";
    ASSERT_TRUE(tapRow("b.mid"));
    ASSERT_TRUE(gFileInQueue->isValid());
    ASSERT_TRUE(tapRow("Pop"));
    EXPECT_FALSE(gFileInQueue->isValid()) << "a folder empties the queue";
    mainScreen().filesNavigationController()->popViewController(false);
    ui().settle();

    ASSERT_TRUE(tapRow("c.mid"));
    ASSERT_TRUE(engine().loadNextMidiFile());
    EXPECT_EQ(loaded(), "c.mid") << "next plays the queued song, not the one after";
    EXPECT_FALSE(gFileInQueue->isValid());
    EXPECT_EQ(selectedRows(), (std::vector<ui::IndexPath>{{2, 0}}));
}

class SaveEditsTest : public FileBrowserTest {
protected:
    void SetUp() override
    {
        edited = song("edited.mid");
        song("other.mid");
        launchOnDevice();
        ASSERT_TRUE(tapRow("edited.mid"));
        engine().stop();
        SetSongModified(1);
    }
    // Only the song's save is to meet the refusing disk: what the load has
    // handed to the background writer (Recently Played) lands first, or on
    // a busy machine its try comes after this and a second failure shows.
    void failWrites()
    {
        fnd::BackgroundFileWriter::shared().drain();
        fnd::SetWriteFunctionForTesting([](int, const void*, size_t) -> ssize_t { errno = EROFS; return -1; });
    }
    // The front alert's buttons in the order of their indexes.
    Strings alertButtons() const
    {
        Strings titles;
        auto alerts = ui().findAll([](const ui::View& v) { return dynamic_cast<const ui::AlertSurface*>(&v) != nullptr; });
        if (alerts.empty()) return titles;
        for (ui::Button* b : dynamic_cast<ui::AlertSurface*>(alerts.front())->alertButtons()) titles.push_back(b->currentTitle());
        return titles;
    }
    ~SaveEditsTest() override { fnd::SetWriteFunctionForTesting(nullptr); }
    std::string edited;
};

TEST_P(SaveEditsTest, AskFirstLoadsNothingUntilAnswered)
{
    gWhenToSaveEditFile = 2;
    ASSERT_TRUE(tapRow("other.mid"));
    EXPECT_EQ(alert(), "MIDI file has changed.|Save edits?");
    EXPECT_EQ(loaded(), "edited.mid");
    EXPECT_FALSE(engine().loadNextMidiFile()) << "nothing moves on while the question is open";
    ASSERT_TRUE(ui().pressAlertButton("No"));
    ui().settle();
    EXPECT_EQ(loaded(), "other.mid");
    EXPECT_FALSE(IsSongModified());
    EXPECT_EQ(alert(), "");
}

TEST_P(SaveEditsTest, AFailedSaveAfterYesKeepsTheEditsLoadedAndAsksOnlyOnce)
{
    gWhenToSaveEditFile = 2;
    ASSERT_TRUE(tapRow("other.mid"));
    failWrites();
    ASSERT_TRUE(ui().pressAlertButton("Yes"));
    ui().settle();
    EXPECT_EQ(alert(), "edited.mid|Failed saving file.\ncannot write \"" + edited + "\": Read-only file system");
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    EXPECT_EQ(alert(), "") << "the question is not asked again by itself";
    EXPECT_EQ(loaded(), "edited.mid") << "the song with its edits stays";
    EXPECT_TRUE(IsSongModified());
    EXPECT_EQ(gSaveEditsAlertShowing, 0);
}

TEST_P(SaveEditsTest, AlwaysSavesAndAFailedSaveStopsAndAsks)
{
    gWhenToSaveEditFile = 1;
    failWrites();
    ASSERT_TRUE(tapRow("other.mid"));
    EXPECT_EQ(loaded(), "edited.mid") << "the edits are not dropped";
    EXPECT_TRUE(IsSongModified());
    EXPECT_EQ(alert(), "edited.mid|Failed saving file.\ncannot write \"" + edited + "\": Read-only file system");
    EXPECT_FALSE(engine().loadNextMidiFile()) << "nothing moves on meanwhile";
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    time.runMs(200);
    EXPECT_EQ(alert(), "MIDI file has changed.|Save edits?") << "asked once the failure has been read";
    fnd::SetWriteFunctionForTesting(nullptr);
    ASSERT_TRUE(ui().pressAlertButton("Yes"));
    ui().settle();
    EXPECT_EQ(loaded(), "other.mid");

    fndtest::NotificationRecorder saved(kUpdateFilesViewForFileAfterSaving);
    ASSERT_TRUE(tapRow("edited.mid"));
    engine().stop();
    SetSongModified(1);
    ASSERT_TRUE(tapRow("other.mid"));
    EXPECT_EQ(loaded(), "other.mid") << "a save that works goes on without a word";
    EXPECT_EQ(saved.count(), 1u);
    EXPECT_EQ(alert(), "");
}

// Every "Save edits?" question takes a key as a desktop's dialog does: Return
// saves and what was asked for goes on; Escape is Cancel, which keeps the
// edits and the user where they were (no other song, no other tab, no end).
TEST_P(SaveEditsTest, ReturnSavesAndGoesOnEscapeKeepsEverythingWhereverItIsAsked)
{
    gWhenToSaveEditFile = 2;
    std::optional<bool> ends;
    struct Place {
        const char* name;
        int fromTab;
        std::function<void()> ask;
        std::function<bool()> wentOn;
    } places[] = {
        {"a tap", kFilesTab, [&] { tapRow("other.mid"); }, [&] { return loaded() == "other.mid"; }},
        {"Ctrl+Right", kFilesTab, [&] { ui().pressKey({ui::Key::Right, ui::KeyModifierControl}); },
         [&] { return loaded() == "other.mid"; }},
        {"the way to the list", kMixerTab, [&] { tapTab(kFilesTab); }, [&] { return frontMiddleTag() == kFilesViewTag; }},
        {"the end", kFilesTab, [&] { delegate->applicationShouldTerminate(ui::Application::shared(), [&](bool end) { ends = end; }); },
         [&] { return ends == true; }},
    };
    for (const Place& place : places) {
        for (ui::Key key : {ui::Key::Escape, ui::Key::Return}) {
            const bool saves = key == ui::Key::Return;
            SCOPED_TRACE(std::string(place.name) + (saves ? " Return" : " Escape"));
            SetSongModified(0);
            tapTab(kFilesTab);
            if (loaded() != "edited.mid") {
                ASSERT_TRUE(tapRow("edited.mid"));
            }
            engine().stop();
            tapTab(place.fromTab);
            SetSongModified(1);
            ends.reset();
            fndtest::NotificationRecorder saved(kUpdateFilesViewForFileAfterSaving);
            place.ask();
            ui().settle();
            ASSERT_EQ(alert(), "MIDI file has changed.|Save edits?");
            EXPECT_EQ(alertButtons(), (Strings{"Cancel", "No", "Yes"})) << "in the order of their indexes";
            EXPECT_EQ(ui().boldAlertButtons(), Strings{"Yes"}) << "what Return presses looks the default";
            EXPECT_TRUE(ui().pressKey({key}));
            ui().settle();
            EXPECT_EQ(alert(), "");
            EXPECT_EQ(saved.count(), saves ? 1u : 0u);
            EXPECT_EQ(IsSongModified() != 0, !saves);
            EXPECT_EQ(place.wentOn(), saves);
            if (saves) continue;
            EXPECT_EQ(loaded(), "edited.mid");
            EXPECT_EQ(mainScreen().mySelectedSegmentIndex(), place.fromTab);
            EXPECT_EQ(frontMiddleTag(), place.fromTab == kFilesTab ? kFilesViewTag : kPlayerViewTag);
        }
    }
}

// A song handed to the program (a second start, a drop, "Open With") while a
// question is open is in Documents at once, and loads once the question is
// answered Yes or No; not after Cancel.
TEST_P(SaveEditsTest, ASongHandedOverDuringTheQuestionLoadsAfterTheAnswer)
{
    gWhenToSaveEditFile = 2;
    struct Case {
        const char* answer;
        Strings given;
        const char* loads;
    } cases[] = {
        {"No", {"Given.mid"}, "Given.mid"},
        {"Yes", {"First.mid", "Second.mid"}, "First.mid"},
        {"Cancel", {"Kept.mid"}, "edited.mid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        if (loaded() != "edited.mid") {
            ASSERT_TRUE(tapRow("edited.mid"));
        }
        engine().stop();
        SetSongModified(1);
        ASSERT_TRUE(tapRow("other.mid"));
        ASSERT_EQ(alert(), "MIDI file has changed.|Save edits?");
        std::vector<std::string> paths;
        for (const std::string& name : c.given) paths.push_back(writeSongOutside(name));
        ui::Application::shared().openFiles(paths);
        ui().settle();
        for (const std::string& name : c.given) EXPECT_TRUE(fnd::FileManager::fileExists(docs(name))) << name;
        EXPECT_EQ(loaded(), "edited.mid") << "nothing loads under the question";
        ASSERT_TRUE(ui().pressAlertButton(c.answer));
        time.runMs(200);
        ui().settle();
        EXPECT_EQ(loaded(), c.loads);
        EXPECT_EQ(alert(), "");
        EXPECT_EQ(gSaveEditsAlertShowing, 0);
    }
}

// The main screen's question on the way from the player to the Files list:
// the list shows at once behind it, and what is tapped there meanwhile (a
// song, an index letter) has its turn once the question is answered.
class TabQuestionTest : public FileBrowserTest {
protected:
    void SetUp() override
    {
        // Long lists before and after the edited song: "#" is far from both.
        for (int i = 10; i < 40; ++i) {
            song("a" + std::to_string(i) + ".mid");
            song("f" + std::to_string(i) + ".mid");
        }
        song("edited.mid");
        song("1999.mid");
        launchOnDevice();
        gWhenToSaveEditFile = 2;
        editThenGoToTheList();
    }
    void editThenGoToTheList()
    {
        ASSERT_TRUE(tapRow("edited.mid"));
        tapTab(kMixerTab);
        SetSongModified(1);
        // The top of the list shows (its rows above the question's box).
        top().tableView()->setContentOffset({0, 0});
        tapTab(kFilesTab);
        ASSERT_EQ(alert(), "MIDI file has changed.|Save edits?");
    }
    // The first "a" song whose row shows clear of the question's box (on a
    // phone the box covers the top of the list), with its row.
    std::pair<std::string, ui::IndexPath> songClearOfTheQuestion() const
    {
        auto alerts = ui().findAll([](const ui::View& v) { return dynamic_cast<const ui::AlertSurface*>(&v) != nullptr; });
        const gfx::Rect box = alerts.empty() ? gfx::Rect{} : alerts.front()->convertRectToView(alerts.front()->bounds(), nullptr);
        const ui::TableView& table = *top().tableView();
        const gfx::Rect list = table.convertRectToView(table.bounds(), nullptr);
        for (int row = 0; row < 30; ++row) {
            const std::string name = "a" + std::to_string(10 + row) + ".mid";
            const ui::TableViewCell* shown = cell(name);
            const gfx::Rect frame = shown ? shown->convertRectToView(shown->bounds(), nullptr) : gfx::Rect{};
            if (shown && !frame.intersects(box) && frame.minY() >= list.minY() && frame.maxY() <= list.maxY()) return {name, {0, row}};
        }
        return {};
    }
    // The section index's last title ("#"), whatever room the strip gives its letters.
    bool tapTheIndexEnd()
    {
        ui::View* strip = ui().findByClass("TableSectionIndex");
        if (!strip) return false;
        const gfx::Rect frame = strip->convertRectToView(strip->bounds(), nullptr);
        ui().tap({frame.midX(), frame.maxY() - 2});
        ui().settle();
        return true;
    }
};

TEST_P(TabQuestionTest, ASongTappedBehindTheQuestionLoadsAfterEitherAnswer)
{
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        fndtest::NotificationRecorder saved(kUpdateFilesViewForFileAfterSaving);
        const auto [song, row] = songClearOfTheQuestion();
        ASSERT_TRUE(tapRow(song));
        EXPECT_EQ(loaded(), "edited.mid") << "nothing loads under the question";
        ASSERT_TRUE(ui().pressAlertButton(answer));
        ui().settle();
        EXPECT_EQ(loaded(), song);
        EXPECT_EQ(selectedRows(), (std::vector<ui::IndexPath>{row}));
        EXPECT_EQ(saved.count(), std::string(answer) == "Yes" ? 1u : 0u);
        EXPECT_FALSE(IsSongModified());
        EXPECT_EQ(alert(), "");
        editThenGoToTheList();
    }
}

TEST_P(TabQuestionTest, AnIndexLetterTappedBehindTheQuestionScrollsAfterTheAnswer)
{
    ASSERT_EQ(cell("1999.mid"), nullptr) << "far down the list";
    ASSERT_TRUE(tapTheIndexEnd());
    ASSERT_TRUE(ui().pressAlertButton("Yes"));
    ui().settle();
    EXPECT_NE(cell("1999.mid"), nullptr);
    EXPECT_EQ(loaded(), "edited.mid");
    EXPECT_FALSE(IsSongModified());
}

// What was tapped behind the question is kept, not its row's number: a list
// read again meanwhile (another program's copy, or its delete, seen by the
// folder watch) moves the song, and the answer loads that song, or nothing
// when it has gone.
TEST_P(TabQuestionTest, TheSongTappedBehindTheQuestionLoadsWhereverTheListMovedIt)
{
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "removed" : "moved down");
        const std::string song = songClearOfTheQuestion().first;
        ASSERT_TRUE(tapRow(song));
        // A song before it in the list, or the song itself gone.
        ASSERT_TRUE(removed ? fnd::FileManager::removeItem(docs(song))
                            : fnd::FileManager::copyItem(writeSongOutside("a0.mid"), docs("a0.mid")));
        time.runMs(5500);
        ASSERT_EQ(top().fileArrayForSection(0).size(), removed ? 30u : 31u) << "the list has read the folder again";
        ASSERT_TRUE(ui().pressAlertButton("No"));
        ui().settle();
        EXPECT_EQ(loaded(), removed ? "edited.mid" : song);
        editThenGoToTheList();
    }
}

// The index letter tapped behind the question is kept, wherever the strip
// shows it once the window has turned.
TEST_P(TabQuestionTest, TheIndexLetterTappedBehindTheQuestionIsTheOneMadeAfterATurn)
{
    ASSERT_TRUE(tapTheIndexEnd());
    rotate();
    ASSERT_TRUE(ui().pressAlertButton("Yes"));
    ui().settle();
    EXPECT_NE(cell("1999.mid"), nullptr) << "the list shows the \"#\" songs";
}

TEST_P(FileBrowserTest, DocumentsMayHoldAnythingAndBadNamesStillPlay)
{
    song("good.mid");
    const std::string badName = std::string("bad\xFF") + "name.mid";
    song(badName);
    ASSERT_EQ(mkfifo(docs("pipe.mid").c_str(), 0600), 0);
    ASSERT_EQ(symlink("loop.mid", docs("loop.mid").c_str()), 0);
    ASSERT_EQ(symlink("/nowhere/song.mid", docs("dangling.mid").c_str()), 0);
    const std::string socketPath = docs("socket.mid");
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    sandbox.writeFile("Documents/.hidden.mid", "x");
    launchOnDevice();
    EXPECT_EQ(rows(), (Strings{"B:" + badName, "G:good.mid"})) << "only songs are listed, and nothing hangs";
    ASSERT_TRUE(tapRow("bad\xEF\xBF\xBDname.mid")) << "shown with a replacement character";
    EXPECT_EQ(loaded(), badName) << "and opened by its real name";
    close(fd);
}

TEST_P(FileBrowserTest, ASongOpenedFromOutsideIsShownAndLoadedAsATapWould)
{
    const std::string given = writeSongOutside("Given.mid", 40);
    song("Pop/inside.mid");
    launchOnDeviceToStartupScreen();
    ASSERT_TRUE(ui::Application::shared().openFile(given));
    time.runMs(200);
    ui().settle();
    EXPECT_EQ(loaded(), "Given.mid");
    EXPECT_TRUE(engine().isPlaying());
    EXPECT_EQ(selectedRows(), (std::vector<ui::IndexPath>{{6, 0}}));
    EXPECT_EQ(engine().playlistOwner(), &root());

    // One of Documents' own, while the program runs: its folder's list shows it.
    ASSERT_TRUE(ui::Application::shared().openFile(docs("Pop/inside.mid")));
    ui().settle();
    EXPECT_EQ(top().title(), "Pop");
    EXPECT_EQ(loaded(), "inside.mid");
    EXPECT_EQ(engine().playlistOwner(), &top());
    EXPECT_EQ(selectedRows(), (std::vector<ui::IndexPath>{{8, 0}}));
}

ORV_BROWSER_DEVICES(FileBrowserTest);
ORV_BROWSER_DEVICES(SaveEditsTest);
ORV_BROWSER_DEVICES(TabQuestionTest);

} // namespace
} // namespace browsertest
