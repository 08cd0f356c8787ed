// Files handed to the program (command line, dropped on the window, a file
// manager): MIDI files and sound banks are copied into Documents; the user's
// own file is never changed, moved or deleted, whatever becomes of it.

#include "engine/MySynthEngine.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Url.h"
#include "library/PlaylistFile.h"
#include "library/RecentlyPlayed.h"
#include "platform/ui/AlertSurface.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "engine/MySynthEngine.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "support/shell/ShellFixture.h"
#include "support/smf/SmfBuilder.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// Hands paths to the running application, as a command line or a file manager would, and checks
// what becomes of them: the copy in Documents, the alert, the loaded song and the recently played
// list. Source files are written to a folder outside Documents, and their bytes are compared
// before and after. The first fixture launches the program in SetUp and works mostly with one path
// at a time; the second leaves the launch to the test, so that files can also arrive while the
// start-up screen shows. Loading and alerts come after the hand-over returns, so tests advance the
// simulated time or settle the UI before they look.
std::string Contents(const std::string& path)
{
    // A missing file reads as an empty string, just like an empty file, so tests that need the
    // difference also ask whether the file exists. Binary mode keeps the bytes unchanged.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The texts an alert shows, its buttons' titles aside, in order.
void CollectLabels(const ui::View& view, std::vector<std::string>& out)
{
    // Returning here skips the button's subviews too, so a label that draws its title is not taken
    // for alert text.
    if (dynamic_cast<const ui::Button*>(&view)) return;
    if (auto* label = dynamic_cast<const ui::Label*>(&view); label && !label->isHidden() && !label->text().empty())
        out.push_back(label->text());
    // The walk is depth first in subview order, which puts the alert's title before its message;
    // alerts() relies on that order.
    for (const auto& child : view.subviews()) CollectLabels(*child, out);
}

class OpenedFilesTest : public shelltest::ShellFixture {
protected:
    void SetUp() override { launch(); }

    // True means the file was taken, not that a copy was made: a bank whose name is in use and a
    // copy that fails both give true, while a refused file gives false.
    bool open(const std::string& path) { return ui::Application::shared().openFile(path); }
    bool inDocuments(const std::string& name) const { return fnd::FileManager::fileExists(sandbox.documents() + "/" + name); }
    // The alert shown, "title|message", empty when none; pressing OK closes it.
    std::string takeAlert()
    {
        // Alerts may still be waiting to appear when the hand-over returns, so the UI is settled
        // before the search.
        ui().settle();
        std::string shown;
        // These four titles are the ones looked for, and the title alone is returned, without the
        // message. An alert with another title reads as none and stays open.
        for (const char* title : {"This is not a MIDI file.", "Not an MIDI file format 0 or 1.", "The file could not be opened.",
                                  "The file could not be copied into Documents."})
            if (ui().findByTitle(title)) shown = title;
        if (!shown.empty()) ui().pressAlertButton("OK");
        return shown;
    }
};

TEST_F(OpenedFilesTest, AMidiFileIsCopiedUnderAFreeNameAndTheOriginalStaysAsItWas)
{
    const std::string song = writeSongOutside("Song.mid");
    // Read before the first hand-over, so that the later comparison would show a change made by
    // any of the three.
    const std::string before = Contents(song);
    ASSERT_TRUE(open(song));
    ASSERT_TRUE(open(song));
    ASSERT_TRUE(open(song));
    EXPECT_TRUE(inDocuments("Song.mid"));
    // The second and third hand-over find the name taken and count upwards: Song.mid, Song-1.mid,
    // Song-2.mid. Equal content is no reason to skip the copy.
    EXPECT_TRUE(inDocuments("Song-1.mid"));
    EXPECT_TRUE(inDocuments("Song-2.mid"));
    EXPECT_EQ(Contents(sandbox.documents() + "/Song-2.mid"), before);
    EXPECT_EQ(Contents(song), before) << "the opened file is the user's: left where and as it was";
    EXPECT_EQ(takeAlert(), "");
    auto left = fnd::FileManager::contentsOfDirectory(sandbox.tmp());
    // A folder that cannot be listed gives an empty result, which the loop below must not
    // dereference.
    ASSERT_TRUE(left);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // A name beginning with "import-" would be a staged copy left behind in the temporary folder.
    for (const auto& name : *left) EXPECT_EQ(name.rfind("import-", 0), std::string::npos) << name;
}

TEST_F(OpenedFilesTest, ASoundBankIsCopiedOnlyWhenItsNameIsFree)
{
    // A RIFF form of type "sfbk" is a SoundFont bank, even an empty one.
    sandbox.writeFile("Outside/Piano.sf2", std::string("RIFF\x04\0\0\0sfbk", 12));
    // The bank above is 12 bytes: "RIFF", a four-byte size of 4 that covers just the form type,
    // and "sfbk". Its length is passed explicitly because the text holds zero bytes; without it
    // the string would end after the fifth byte.
    ASSERT_TRUE(open(outside() + "/Piano.sf2"));
    EXPECT_TRUE(inDocuments("Piano.sf2"));
    // Listed at once: the folder watch passes over the program's own copy.
    time.runMs(10);
    const auto& banks = delegate->mySynthEngine()->getDLSArray();
    // One bank is listed ahead of the copied one, so the copy is found at index 1.
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks[1].name, "Piano.sf2");
    // Different content under the same name makes an overwrite visible: after the second hand-over
    // the file must still say "mine". Unlike a song, a bank gets no numbered name, and the
    // hand-over still counts as taken.
    sandbox.writeFile("Documents/Piano.sf2", "mine");
    EXPECT_TRUE(open(outside() + "/Piano.sf2"));
    EXPECT_EQ(Contents(sandbox.documents() + "/Piano.sf2"), "mine");
    EXPECT_FALSE(inDocuments("Piano-1.sf2"));
    EXPECT_TRUE(fnd::FileManager::fileExists(outside() + "/Piano.sf2"));
}

TEST_F(OpenedFilesTest, WhatIsNoSongIsRefusedAndLeftAlone)
{
    const std::string text = sandbox.writeFile("Outside/notes.txt", "not a song");
    // Well formed and with a note in it, so the format number 2 is what gets it refused.
    const smf::Bytes patterns = smf::FileBuilder(2, 480).Track(smf::TrackBuilder().NoteOn(0, 0, 60, 100).NoteOff(480, 0, 60).EndOfTrack()).Build();
    const std::string format2 = sandbox.writeFile("Outside/patterns.mid", std::string(patterns.begin(), patterns.end()));
    const std::string fifo = outside() + "/pipe.mid";
    // A named pipe has the right extension but is no regular file. Opening one for reading blocks
    // until a writer comes, so a program that tried would hang the test here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* alert;
    } cases[] = {
        {text, "This is not a MIDI file."},
        {format2, "Not an MIDI file format 0 or 1."},   // a MIDI file all the same
        {outside(), "This is not a MIDI file."},
        {fifo, "This is not a MIDI file."},   // never read: it would wait for a writer
        {outside() + "/gone.mid", "The file could not be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(open(c.path));
        // Taking the alert also closes it, so the next case starts with a clear screen and cannot
        // pass on the alert of the one before.
        EXPECT_EQ(takeAlert(), c.alert);
    }
    // A refusal leaves the source as it was and puts nothing into Documents, not even for the
    // format 2 file, which is recognised as MIDI.
    EXPECT_EQ(Contents(text), "not a song");
    EXPECT_FALSE(inDocuments("notes.txt"));
    EXPECT_FALSE(inDocuments("patterns.mid"));
    EXPECT_TRUE(fnd::FileManager::fileExists(fifo));
}

TEST_F(OpenedFilesTest, AFileAlreadyInDocumentsIsNotCopiedAgain)
{
    const std::string song = writeSongOutside("Song.mid");
    fnd::FileManager::createDirectory(sandbox.documents() + "/Pop", true);
    // The song is put into the subfolder directly, not through the program, so any further copy
    // could come only from the hand-over below.
    ASSERT_TRUE(fnd::FileManager::copyItem(song, sandbox.documents() + "/Pop/Song.mid"));
    EXPECT_TRUE(open(sandbox.documents() + "/Pop/Song.mid"));
    EXPECT_FALSE(inDocuments("Song.mid"));
    // One entry rules out a numbered copy beside the song; the check before it rules out one at
    // the top of Documents.
    EXPECT_EQ(fnd::FileManager::contentsOfDirectory(sandbox.documents() + "/Pop")->size(), 1u);
}

TEST_F(OpenedFilesTest, AFailedCopyIsReportedWithTheFileAndTheReason)
{
    const std::string song = writeSongOutside("Song.mid");
    // The staging folder is not a folder: the copy cannot be made.
    ASSERT_TRUE(fnd::FileManager::removeItem(sandbox.tmp()));
    // A plain file now stands where the temporary folder was, so nothing can be created below that
    // path.
    sandbox.writeFile("tmp", "in the way");
    // The hand-over is still accepted; the failure is told by the alert, not by the return value.
    EXPECT_TRUE(open(song));
    ui().settle();
    // The alert is searched for directly, because takeAlert() would press OK and the message could
    // no longer be read.
    EXPECT_NE(ui().findByTitle("The file could not be copied into Documents."), nullptr);
    EXPECT_NE(ui().findAll([](const ui::View& v) {
        // The text must begin with the file name and a line break. The reason that follows is not
        // compared.
        return v.accessibilityTitle().find("Song.mid\n") == 0;
    }).size(), 0u) << "the message names the file, then the reason";
    EXPECT_FALSE(inDocuments("Song.mid"));
    EXPECT_TRUE(fnd::FileManager::fileExists(song));
}

// Files handed over together: a second start's command line, one drop.
class OpenedTogetherTest : public OpenedFilesTest {
protected:
    // Left empty so that the inherited launch does not run: a test calls launch() or
    // launchToStartupScreen() itself, some of them several times.
    void SetUp() override {}
    std::string writeOutside(const std::string& name, const smf::Bytes& bytes) const
    {
        // Building the string from a range keeps zero bytes, which MIDI data is full of. The path
        // of the new file is returned.
        return sandbox.writeFile("Outside/" + name, std::string(bytes.begin(), bytes.end()));
    }
    // The alerts on the screen, "title|message" each.
    std::vector<std::string> alerts()
    {
        ui().settle();
        std::vector<std::string> shown;
        // Alerts are found by their type, not by known titles, so comparing the result with a list
        // of one also proves that no second alert is open. They stay open; the test has to press
        // OK.
        for (ui::View* view : ui().findAll([](const ui::View& v) { return dynamic_cast<const ui::AlertSurface*>(&v) != nullptr; })) {
            std::vector<std::string> texts;
            CollectLabels(*view, texts);
            // No text gives "", one gives the title alone, and two or more give "title|message"
            // from the first two; further texts are ignored.
            shown.push_back(texts.empty() ? "" : texts.size() == 1 ? texts[0] : texts[0] + "|" + texts[1]);
        }
        return shown;
    }
    std::vector<std::string> recentlyPlayed() const
    {
        // The list is read anew from its stored file, so this checks what was saved and not what
        // the program holds in memory.
        const ORVPlaylist recent(ORVPlaylist::pathForName(RecentlyPlayed::kName));
        // The "<nil>" entry keeps a list without an array apart from an empty one; a test that
        // expects an empty list fails on it.
        return recent.fileArray() ? *recent.fileArray() : std::vector<std::string>{"<nil>"};
    }
};

TEST_F(OpenedTogetherTest, TheFirstSongThatLoadsIsLoadedAndOneAlertNamesTheRest)
{
    // A header followed by a chunk that is no track: it passes as MIDI and is copied, then fails
    // to load.
    const smf::Bytes noTrack = smf::FileBuilder(1, 480).Chunk("JUNK", {1, 2, 3}).Build();
    // A track with a name but no notes is a valid file too, yet it fails at loading with the
    // general message.
    const smf::Bytes noNotes = smf::FileBuilder(0, 480).Track(smf::TrackBuilder().TrackName(0, "Empty").EndOfTrack()).Build();
    const smf::Bytes patterns = smf::FileBuilder(2, 480).Track(smf::TrackBuilder().NoteOn(0, 0, 60, 100).NoteOff(480, 0, 60).EndOfTrack()).Build();
    // Failures stand before, between and after the two good songs, so stopping at the first good
    // one would lose the messages for gone.mid and patterns.mid.
    const std::vector<std::string> given{writeOutside("damaged.mid", noTrack),
                                         writeOutside("silent.mid", noNotes),
                                         sandbox.writeFile("Outside/notes.txt", "not a song"),
                                         writeSongOutside("first.mid"),
                                         writeSongOutside("second.mid"),
                                         outside() + "/gone.mid",
                                         writeOutside("patterns.mid", patterns)};
    // The lines follow the order in which the files were given, with refusals and failed loads
    // mixed. second.mid is absent: being copied but not loaded is no failure.
    const std::string expected = "Not every file could be opened.|"
                                 "damaged.mid: Invalid MIDI file! Missing MTrk header.\n"
                                 "silent.mid: Failed to load file.\n"
                                 "notes.txt: This is not a MIDI file.\n"
                                 "gone.mid: The file could not be opened. (No such file or directory)\n"
                                 "patterns.mid: Not an MIDI file format 0 or 1.";
    // Handed to the running program, and given at launch before the main screen shows.
    for (bool atLaunch : {false, true}) {
        SCOPED_TRACE(atLaunch ? "at launch" : "while running");
        // Copies from the first round would take the names, and the second round would then
        // produce first-1.mid and fail the checks below.
        for (const char* name : {"damaged.mid", "silent.mid", "first.mid", "second.mid"})
            fnd::FileManager::removeItem(sandbox.documents() + "/" + name);
        if (atLaunch) launchToStartupScreen(); else launch();
        // Removed after the launch and before the hand-over, so the entry checked below can come
        // only from these files.
        fnd::FileManager::removeItem(ORVPlaylist::pathForName(RecentlyPlayed::kName));
        EXPECT_TRUE(ui::Application::shared().openFiles(given));
        // Lets the load attempts and the alert run; in the second round the start-up screen has to
        // give way within this time as well.
        time.runMs(300);
        ASSERT_EQ(alerts(), std::vector<std::string>{expected});
        EXPECT_EQ(fnd::LastPathComponent(delegate->mySynthEngine()->pathToCurrentFile()), "first.mid");
        EXPECT_EQ(recentlyPlayed(), std::vector<std::string>{"first.mid"});
        // Copying comes before loading, so the songs that would not load are in Documents too. The
        // two refused files never got that far.
        for (const char* name : {"damaged.mid", "silent.mid", "first.mid", "second.mid"}) EXPECT_TRUE(inDocuments(name)) << name;
        for (const char* name : {"notes.txt", "patterns.mid"}) EXPECT_FALSE(inDocuments(name)) << name;
        ui().pressAlertButton("OK");
        // The program is ended here because the next round launches it again.
        terminate();
    }
}

TEST_F(OpenedTogetherTest, ManyFilesThatFailGiveOneShortAlert)
{
    launch();
    const smf::Bytes noTrack = smf::FileBuilder(1, 480).Chunk("JUNK", {1, 2, 3}).Build();
    std::vector<std::string> given;
    // Thirty files share one reason. The alert names the first three and counts the rest, 30 - 3 =
    // 27, while the text file gets a line of its own.
    for (int i = 0; i < 30; ++i) given.push_back(writeOutside("damaged" + std::to_string(i) + ".mid", noTrack));
    given.push_back(sandbox.writeFile("Outside/notes.txt", "not a song"));
    EXPECT_TRUE(ui::Application::shared().openFiles(given));
    time.runMs(300);
    // One line per reason, so that hundreds of damaged files do not push the alert off the screen.
    EXPECT_EQ(alerts(), std::vector<std::string>{"Not every file could be opened.|"
                                                 "damaged0.mid, damaged1.mid, damaged2.mid and 27 more: "
                                                 "Invalid MIDI file! Missing MTrk header.\n"
                                                 "notes.txt: This is not a MIDI file."});
    EXPECT_FALSE(delegate->mySynthEngine()->isFileLoaded());
    // The list must exist and be empty: a song that failed to load is not recorded as played.
    EXPECT_EQ(recentlyPlayed(), std::vector<std::string>{});
}

// What the headless pictures wait for: not before the main screen shows with the files
// given at launch dealt with, a song loaded or its failure on the screen.
TEST_F(OpenedTogetherTest, TheStartHasSettledOnceTheFilesGivenAtLaunchHaveLoadedOrFailed)
{
    const smf::Bytes noTrack = smf::FileBuilder(1, 480).Chunk("JUNK", {1, 2, 3}).Build();
    struct Case {
        std::vector<std::string> given;
        const char* loaded;  // nullptr: nothing loads
        bool failureShown;
    };
    // The cases use different file names, so a copy left by an earlier one cannot push a later
    // song to a numbered name.
    for (const Case& c : {Case{{}, nullptr, false}, Case{{writeOutside("broken.mid", noTrack)}, nullptr, true},
                          Case{{writeSongOutside("first.mid")}, "first.mid", false},
                          Case{{writeOutside("damaged.mid", noTrack), writeSongOutside("second.mid")}, "second.mid", true}}) {
        SCOPED_TRACE(c.given.empty() ? "no file" : c.given.front());
        launchToStartupScreen();
        ui::Application& app = ui::Application::shared();
        if (!c.given.empty()) app.openFiles(c.given);
        EXPECT_FALSE(delegate->hasSettled(app)) << "the start-up screen shows";
        // Steps of one millisecond stop at the first moment the program reports itself settled, so
        // a report that came too early would show up in the checks below. The limit of 1000 keeps
        // a start that never settles from hanging the test.
        for (int ms = 0; ms < 1000 && !delegate->hasSettled(app); ++ms) time.runMs(1);
        ASSERT_TRUE(delegate->hasSettled(app));
        EXPECT_EQ(delegate->window()->rootViewController(), delegate->viewController());
        const std::string& loaded = delegate->mySynthEngine()->pathToCurrentFile();
        EXPECT_EQ(c.loaded ? fnd::LastPathComponent(loaded) : std::string(), c.loaded ? c.loaded : "") << loaded;
        const std::vector<std::string> shown = alerts();
        EXPECT_EQ(!shown.empty(), c.failureShown) << ::testing::PrintToString(shown);
        // One press for each alert found, so that none is open when the program ends.
        for (size_t i = 0; i < shown.size(); ++i) ui().pressAlertButton("OK");
        terminate();
    }
}

// Hand-overs in a row (a file manager opening one batch after another) add
// their files to the alert on the screen; once it has been read, the next
// one starts an alert of its own.
TEST_F(OpenedTogetherTest, HandOversInARowAddToTheAlertShown)
{
    launch();
    const smf::Bytes noTrack = smf::FileBuilder(1, 480).Chunk("JUNK", {1, 2, 3}).Build();
    // Twelve hand-overs of two files make two reasons with twelve files each: three are named and
    // 12 - 3 = 9 counted, although no single hand-over held more than one file per reason.
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_TRUE(ui::Application::shared().openFiles(
            {writeOutside("damaged" + n + ".mid", noTrack), sandbox.writeFile("Outside/notes" + n + ".txt", "not a song")}));
        time.runMs(300);
    }
    EXPECT_EQ(alerts(), std::vector<std::string>{"Not every file could be opened.|"
                                                 "damaged0.mid, damaged1.mid, damaged2.mid and 9 more: "
                                                 "Invalid MIDI file! Missing MTrk header.\n"
                                                 "notes0.txt, notes1.txt, notes2.txt and 9 more: This is not a MIDI file."});
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    // notes0.txt was already named in the first alert. Seeing it here without "and 9 more" shows
    // that pressing OK cleared the collected files.
    EXPECT_TRUE(ui::Application::shared().openFiles({writeOutside("later.mid", noTrack), outside() + "/notes0.txt"}));
    time.runMs(300);
    EXPECT_EQ(alerts(), std::vector<std::string>{"Not every file could be opened.|"
                                                 "later.mid: Invalid MIDI file! Missing MTrk header.\n"
                                                 "notes0.txt: This is not a MIDI file."});
}

TEST_F(OpenedFilesTest, LinksOfNoConcernAreTakenWithoutAction)
{
    for (const char* link : {"org.orvanta.orvanta://open", "db-key://1/connect", "https://orvanta.invalid/x.mid"}) {
        SCOPED_TRACE(link);
        // The result of parse is dereferenced unchecked, so a link added to this list must be one
        // that parses. True means the link counts as handled even though nothing is done with it.
        EXPECT_TRUE(delegate->openURL(ui::Application::shared(), *fnd::Url::parse(link)));
        EXPECT_EQ(takeAlert(), "");
    }
}

} // namespace
