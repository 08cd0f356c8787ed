// The file browser's import and export in the real program: files picked
// anywhere on the machine and copied in (the originals untouched), a song
// sent as its MIDI file and as rendered m4a audio to a desktop application
// of the test's own, "Export to Device" with a real render and encoder, and
// a cancelled export that leaves nothing behind.

#include "PlaylistsFixture.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/SynthOutput.h"
#include "library/FilesImportExport.h"
#include "library/FilesViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/mail/Outbox.h"
#include "platform/foundation/OutgoingFiles.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/synthkit/SynthKit.h"
#include "platform/ui/Animation.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/NavigationController.h"
#include "shell/OrvantaViewController.h"
#include "support/smf/SmfBuilder.h"
#include "support/soundbank/AudioProbe.h"
#include "support/soundbank/SoundBankBuilder.h"
#include "support/foundation/ScopedEnvironment.h"
#include "support/ui/DesktopHandler.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace playliststest {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The tests find bar buttons by their titles, and these two buttons are titled with a single glyph
// instead of a word, so both constants must match the program's titles exactly.
constexpr const char* kImportButton = "\u25a4";
constexpr const char* kExportButton = "\u2191";

// Reads in binary mode so that the bytes compare exactly. A file that cannot be opened gives an
// empty string, not an error, so a caller compares with contents it knows or checks that the file
// exists.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives every test a small generated sound bank, so audio exports render without an installed one,
// and wraps the import and export menus in helpers that return false when a step fails, which lets
// a test assert each call as one step.
class ImportExportTest : public PlaylistsFixture {
protected:
    ImportExportTest()
    {
        // Rows are titled by file name alone, which is how the tests tap them: "tune.mid", not its
        // sequence name "Tune".
        gFileDisplayType = 0;
        // A tap only loads the song, so nothing is playing when an export begins.
        gSelectionStartsPlayback = false;
        // The bank lies outside Documents so that the import test can also pick it as a foreign
        // file.
        bank = outside() + "/Test Bank.sf2";
        soundbank::WriteBankFile(bank, soundbank::BuildSoundFont());
        // The default path belongs to the synthesiser kit, not to this object, so it outlives the
        // test; the destructor therefore sets it again.
        synthkit::SetDefaultBankPath(bank);
    }
    ~ImportExportTest() override { synthkit::SetDefaultBankPath(""); }

    bool import(const std::string& path)
    {
        // The order matters: the button opens the menu, the menu opens the picker, and the picker
        // must be up before a file can be picked. The first failing step ends the chain.
        if (!pressBarItem(kImportButton) || !ui().pressAlertButton("This Computer") || !ui().waitForDocumentPicker()) return false;
        // True means that the picker took the file, not that the import accepted it. A refused
        // file also gives true, and the caller then looks at alert().
        const bool picked = ui().pickDocument(path);
        ui().advanceMs(300);   // the rescan behind the blocking view
        return picked;
    }
    // Chooses the kind in the export sheet; an audio export runs to its end.
    bool exportAs(const std::string& kind)
    {
        // False means only that the menu could not be worked. If the audio export outlasts the
        // wait below, the result is still true and the caller fails at its next button.
        if (!pressBarItem(kExportButton) || !ui().pressAlertButton(kind)) return false;
        ui().settle();
        // The MIDI menu is there once the screen settles, but audio has to be rendered and encoded
        // first, so the run loop turns until the menu that follows the export shows.
        if (kind == "Audio File")
            fnd::RunLoop::main().runUntil([&] { return ui().findByTitle("Export to Device") != nullptr; }, 60);
        return true;
    }
    // What this export left in tmp/: its folders and files.
    Strings exportLeftovers() const
    {
        // Looks through all levels, so one export can give several entries: a folder "export-1"
        // holding "tune.m4a" counts as two. Full paths are returned so that a failed comparison
        // shows what stayed behind.
        Strings out;
        for (const auto& entry : fs::recursive_directory_iterator(fnd::Sandbox::tmpPath()))
            if (entry.path().filename().string().rfind("export-", 0) == 0 || entry.path().extension() == ".aiff" ||
                entry.path().extension() == ".m4a")
                out.push_back(entry.path().string());
        return out;
    }
    // The exports' own folders.
    Strings folders() const
    {
        // Looks at the top level only, so each running export counts once, whatever its folder
        // holds. The outgoing folder must exist, because directory_iterator throws when it does
        // not.
        Strings out;
        for (const auto& entry : fs::directory_iterator(fnd::OutgoingFolderPath()))
            if (entry.path().filename().string().rfind("export-", 0) == 0) out.push_back(entry.path().string());
        return out;
    }
    // Half a second a note: 600 notes take five minutes of audio.
    std::string longSong(const std::string& name, int notes = 600) const
    {
        smf::TrackBuilder track;
        // The tempo is 500000 microseconds a quarter note and the file has 480 ticks a quarter, so
        // a note of 480 ticks lasts half a second; 200 notes make 100 seconds. The track name
        // becomes the title tag of the exported audio.
        track.TrackName(0, "Long Tune").Tempo(0, 500000).Program(0, 0, 0);
        // Times are distances from the event before: each note ends 480 ticks after it began and
        // the next begins at once. The pitches run from 60 to 71 and start over.
        for (int i = 0; i < notes; ++i) track.NoteOn(0, 0, 60 + i % 12, 90).NoteOff(480, 0, 60 + i % 12);
        track.EndOfTrack();
        const smf::Bytes bytes = smf::FileBuilder(0, 480).Track(track).Build();
        // Built from iterators because a MIDI file contains zero bytes, at which a C string would
        // end.
        return sandbox.writeFile("Documents/" + name, std::string(bytes.begin(), bytes.end()));
    }

    // Path of the generated bank, used both as the default bank and as a file to import.
    std::string bank;
};

TEST_F(ImportExportTest, ImportCopiesMidiFilesAndSoundBanksAndLeavesTheOriginals)
{
    const std::string tune = writeSongOutside("tune.txt");   // a MIDI file, whatever its name says
    const std::string photo = outside() + "/photo.jpg";
    std::ofstream(photo, std::ios::binary) << "\xFF\xD8\xFF\xE0 not a song";
    // Taken before the first import, so the comparisons at the end show whether any of the imports
    // touched the originals.
    const std::string tuneBytes = Read(tune), bankBytes = Read(bank);
    struct stat before {};
    ASSERT_EQ(stat(tune.c_str(), &before), 0);
    folder("Pop");
    launch();
    // Showing a subfolder keeps the two destinations apart: a song must land in Pop, a sound bank
    // in Documents itself. At the top level both would be the same folder.
    mainScreen().filesNavigationController()->pushViewController(ui::ViewController::make<FilesViewController>(docs("Pop")), false);
    ui().settle();

    ASSERT_TRUE(import(tune));
    EXPECT_EQ(Read(docs("Pop/tune.txt")), tuneBytes) << "a song goes into the folder shown";
    ASSERT_TRUE(import(bank));
    EXPECT_EQ(Read(docs("Test Bank.sf2")), bankBytes) << "a sound bank goes to the top of Documents";
    ASSERT_TRUE(import(photo));
    // alert() gives the heading and the text of the alert joined by a bar.
    EXPECT_EQ(alert(), "Unsupported file.|\"photo.jpg\"");
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    // The first import left Pop/tune.txt in place, so the same pick again is refused instead of
    // overwriting that copy.
    ASSERT_TRUE(import(tune));
    EXPECT_EQ(alert(), "File already on device.|\"tune.txt\"");
    ASSERT_TRUE(ui().pressAlertButton("OK"));

    struct stat after {};
    ASSERT_EQ(stat(tune.c_str(), &after), 0) << "the picked originals stay";
    EXPECT_EQ(Read(tune), tuneBytes);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(Read(bank), bankBytes);
    EXPECT_TRUE(fs::exists(photo));

    // The import menu also leads to the WebDAV browser, above the folder shown.
    ASSERT_TRUE(pressBarItem(kImportButton));
    ASSERT_TRUE(ui().pressAlertButton("WebDAV Server"));
    ui().settle();
    EXPECT_EQ(mainScreen().filesNavigationController()->topViewController()->className(), "DBRootViewController");
}

TEST_F(ImportExportTest, ASongGoesToAnotherProgramAsMidiAndAsAudio)
{
    // One type for the song file and three names for m4a audio, so the handler is offered
    // whichever of those names the export gives its file.
    uitest::DesktopHandler handler({.mimeTypes = {"audio/midi", "audio/mp4", "audio/x-m4a", "audio/m4a"}, .name = "Test Handler"});
    const std::string tune = song("tune.mid", "Tune", 8);
    const std::string bytes = Read(tune);
    launch();
    ASSERT_TRUE(tapRow("tune.mid"));

    ASSERT_TRUE(exportAs("MIDI File"));
    ASSERT_TRUE(ui().pressAlertButton("Export to Other App"));
    ASSERT_TRUE(ui().pressAlertButton("Test Handler"));
    // Each entry is the argument list of one start of the handler, with the file as its last
    // argument. The count runs from the handler's creation, so the audio export below waits for 2
    // and reads entry 1.
    auto got = handler.received(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].back(), tune) << "the song file itself";
    EXPECT_EQ(Read(tune), bytes) << "and it stays as it was";

    ASSERT_TRUE(exportAs("Audio File"));
    ASSERT_TRUE(ui().pressAlertButton("Export to Other App"));
    ASSERT_TRUE(ui().pressAlertButton("Test Handler"));
    got = handler.received(2);
    ASSERT_EQ(got.size(), 2u);
    const std::string m4a = got[1].back();
    // The export keeps the song's name and changes only the extension.
    EXPECT_EQ(fs::path(m4a).filename(), "tune.m4a");
    ASSERT_TRUE(fs::exists(m4a)) << "kept for the program that reads it";
    EXPECT_EQ(soundbank::ProbeValue(soundbank::ProbeAudio(m4a), "codec_name"), "aac");
    EXPECT_TRUE(IsSynthOpen()) << "the synthesiser is back";

    // A start a day later finds it read long ago.
    launch();
    // Starting the program clears old exports by age, and this one was made a moment ago.
    EXPECT_TRUE(fs::exists(m4a)) << "not yet a day";
    // An hour beyond the day. The time is set on the export's folder, not on the m4a in it, since
    // it is the folder that is expected to go.
    const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(25);
    fs::last_write_time(fs::path(m4a).parent_path(), dayAgo);
    launch();
    EXPECT_FALSE(fs::exists(fs::path(m4a).parent_path()));
}

TEST_F(ImportExportTest, ASongGoesByMailAsMidiAndAsAudio)
{
    uitest::DesktopHandler mailer({.mimeTypes = {"x-scheme-handler/mailto"}, .name = "Test Mail"});
    const std::string tune = song("tune.mid", "Tune", 8);
    const std::string bytes = Read(tune);
    launch();
    ASSERT_TRUE(tapRow("tune.mid"));
    const char* kinds[] = {"MIDI File", "Audio File"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(exportAs(kind));
        ASSERT_TRUE(ui().pressAlertButton("Email File"));
        ui().settle();
        ASSERT_TRUE(ui().tapTitle("Send")) << ui().dumpTree();
        ui().advanceMs(300);
        EXPECT_FALSE(ui().findByTitle("Send")) << "the composer went";
        // The attachment is still found on the disk further down, so by now it lies outside the
        // export's own folder, which can go as soon as the composer closes.
        EXPECT_TRUE(folders().empty()) << "the export's own folder went";
    }
    // Read after both rounds, so the two starts stand in the order of the exports: MIDI first,
    // then audio.
    const auto starts = mailer.received(2);
    ASSERT_EQ(starts.size(), 2u);
    Strings attached;
    for (const auto& start : starts) {
        // The mail program gets a single argument, the mailto link, which carries subject, body
        // and attachment as its fields.
        ASSERT_EQ(start.size(), 1u);
        const auto link = uitest::ParseMailto(start[0]);
        ASSERT_TRUE(link) << start[0];
        const std::string file = link->field("attach");
        EXPECT_EQ(link->field("subject"), fnd::LastPathComponent(file));
        EXPECT_NE(link->field("body").find("Exported by Orvanta for Linux"), std::string::npos) << link->field("body");
        EXPECT_TRUE(fs::exists(file)) << "kept for the mail program: " << file;
        attached.push_back(fnd::LastPathComponent(file));
        // The song must arrive byte for byte; rendered audio has no reference bytes, so only its
        // codec is checked.
        if (fnd::PathExtension(file) == "mid") EXPECT_EQ(Read(file), bytes);
        else EXPECT_EQ(soundbank::ProbeValue(soundbank::ProbeAudio(file), "codec_name"), "aac");
    }
    EXPECT_EQ(attached, (Strings{"tune.mid", "tune.m4a"}));
    EXPECT_EQ(Read(tune), bytes) << "the song itself stays as it was";
}

// Where no mail program takes the song (none set up, as xdg-email says a
// moment later while the composer is still on its way out; or no xdg-email at
// all), the composer closes, then the alert says where the message is kept,
// goes with OK, and the window answers again.
TEST_F(ImportExportTest, ASongNoMailProgramTakesIsKeptInTheOutboxAndTheWindowAnswers)
{
    song("tune.mid", "Tune", 8);
    launch();
    ASSERT_TRUE(tapRow("tune.mid"));
    // An empty folder: with PATH pointing there, no program can be found by name.
    const std::string noPrograms = outside() + "/no-programs";
    ASSERT_TRUE(fs::create_directories(noPrograms));
    for (const bool xdgEmailOnPath : {true, false}) {
        SCOPED_TRACE(xdgEmailOnPath ? "no mail program is set up" : "no xdg-email");
        uitest::DesktopHandler handler;   // a desktop whose only handler takes MIDI files, not mail
        // Names a program that does not exist, so that no browser takes the mail link in place of
        // a mail program.
        fndtest::ScopedEnvironment browser("BROWSER", "orvanta-test-no-browser");
        // Filled only in the round without xdg-email and destroyed at the end of that round, so
        // the other round runs with the usual PATH.
        std::optional<fndtest::ScopedEnvironment> path;
        if (!xdgEmailOnPath) path.emplace("PATH", noPrograms);
        ASSERT_TRUE(exportAs("MIDI File"));
        ASSERT_TRUE(ui().pressAlertButton("Email File"));
        ui().settle();
        // The composer's closing takes its time on screen, and the clock stands still until xdg-email has ended.
        ui::SetAnimationsInstant(false);
        ASSERT_TRUE(ui().tapTitle("Send"));
        // The folder may not exist yet, and is_empty throws on a missing path, so existence is
        // asked first.
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([] { return fs::exists(mail::OutboxPath()) && !fs::is_empty(mail::OutboxPath()); }, 20));
        // Now the clock moves: the composer finishes closing, and only then can the alert come up.
        ui().advanceMs(1000);
        ui::SetAnimationsInstant(true);
        EXPECT_FALSE(ui().findByTitle("Send")) << "the composer went";
        ASSERT_TRUE(ui().findByTitle("The message was kept in the Outbox")) << ui().dumpTree();
        ASSERT_TRUE(ui().pressAlertButton("OK"));
        ui().advanceMs(300);
        EXPECT_FALSE(ui().findByTitle("The message was kept in the Outbox"));
        // A controller still presented here would go on taking the window's input.
        EXPECT_EQ(mainScreen().presentedViewController(), nullptr);
        // The window answers: the export's choices come again and go.
        ASSERT_TRUE(exportAs("MIDI File"));
        EXPECT_TRUE(ui().findByTitle("Email File"));
        EXPECT_TRUE(ui().pressKey({ui::Key::Escape}));
        ui().advanceMs(300);
        EXPECT_FALSE(ui().findByTitle("Email File"));
        // The next round waits for a message in the Outbox, so this round's message must not be
        // there to end that wait early.
        fs::remove_all(mail::OutboxPath());
    }
}

TEST_F(ImportExportTest, ExportToDeviceReplacesTheEarlierFileInOneStep)
{
    song("tune.mid", "Tune", 8);
    launch();
    ASSERT_TRUE(tapRow("tune.mid"));
    // The inode number of the first round's file. A new file renamed over the name has another
    // inode, while a file rewritten in place would keep it.
    ino_t first = 0;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(exportAs("Audio File"));
        ASSERT_TRUE(ui().pressAlertButton("Export to Device"));
        ui().settle();
        const std::string m4a = docs("tune.m4a");
        const std::string probe = soundbank::ProbeAudio(m4a);
        EXPECT_EQ(soundbank::ProbeValue(probe, "codec_name"), "aac");
        EXPECT_EQ(soundbank::ProbeValue(probe, "profile"), "LC");
        EXPECT_EQ(soundbank::ProbeValue(probe, "sample_rate"), "44100");
        EXPECT_EQ(soundbank::ProbeValue(probe, "channels"), "2");
        // The title comes from the sequence name "Tune" inside the song, not from the file name
        // "tune".
        EXPECT_EQ(soundbank::ProbeValue(probe, "TAG:title"), "Tune");
        struct stat st {};
        ASSERT_EQ(stat(m4a.c_str(), &st), 0);
        if (round == 1) {
            EXPECT_NE(st.st_ino, first) << "the second export replaced the first";
        }
        first = st.st_ino;
        EXPECT_EQ(exportLeftovers(), Strings{});
    }
    // The second export took over the name instead of choosing a numbered one beside it.
    EXPECT_FALSE(fs::exists(docs("tune-1.m4a")));

    // A folder of that name in the way: the user hears of it and the folder stays.
    fs::remove(docs("tune.m4a"));
    // Makes tune.m4a a folder with another folder in it; a file cannot be renamed onto a
    // directory, so the last step of the export has to fail.
    fs::create_directories(docs("tune.m4a/keep"));
    ASSERT_TRUE(exportAs("Audio File"));
    ASSERT_TRUE(ui().pressAlertButton("Export to Device"));
    ui().settle();
    // Only the heading is compared, since the text after the bar carries the reason.
    EXPECT_EQ(alert().rfind("Export to Device failed|", 0), 0u) << alert();
    EXPECT_TRUE(fs::is_directory(docs("tune.m4a/keep")));
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    ui().advanceMs(300);
    EXPECT_EQ(exportLeftovers(), Strings{});
}

TEST_F(ImportExportTest, CancelStopsTheExportAndLeavesNothingBehind)
{
    // Five minutes of audio, so that the export is still at work when Cancel is tapped. exportAs
    // is not used below because it would wait for the end.
    longSong("long.mid");
    launch();
    ASSERT_TRUE(tapRow("long.mid"));
    ASSERT_TRUE(pressBarItem(kExportButton));
    ASSERT_TRUE(ui().pressAlertButton("Audio File"));
    ui().settle();
    // Either title will do, as the export may already have moved on to its second phase.
    ASSERT_TRUE(ui().findByTitle("Preparing export...") || ui().findByTitle("Finishing export..."));
    ASSERT_TRUE(ui().tapTitle("Cancel"));
    // The files may go some time after the tap, so their removal is waited for; if it does not
    // come, the comparison below names what is left.
    fnd::RunLoop::main().runUntil([&] { return exportLeftovers().empty(); }, 30);
    ui().advanceMs(300);
    EXPECT_EQ(exportLeftovers(), Strings{}) << "no temporary file remains";
    EXPECT_FALSE(ui().findByTitle("Export to Device")) << "no menu after a cancel";
    EXPECT_EQ(alert(), "");
    EXPECT_FALSE(fs::exists(docs("long.m4a")));
    EXPECT_TRUE(IsSynthOpen()) << "the synthesiser is back";
}

TEST_F(ImportExportTest, TwoExportsAtOnceEachWithACancelOfItsOwn)
{
    // 100 seconds of audio: long enough for the two exports to overlap, short enough for the first
    // to be waited for to its end.
    longSong("long.mid", 200);
    launch();
    ASSERT_TRUE(tapRow("long.mid"));
    ASSERT_TRUE(pressBarItem(kExportButton));
    ASSERT_TRUE(ui().pressAlertButton("Audio File"));
    ui().settle();
    // The progress alert covers the bar, so the second export is begun as its button would.
    ExportAction(root());
    ASSERT_TRUE(ui().pressAlertButton("Audio File"));
    ui().settle();
    // Counts both titles, because the two exports need not be in the same phase.
    auto progressAlerts = [&] {
        return ui().findAll([](const ui::View& v) {
                       return v.accessibilityTitle() == "Preparing export..." || v.accessibilityTitle() == "Finishing export...";
                   }).size();
    };
    ASSERT_EQ(progressAlerts(), 2u);
    // Each export works in a folder of its own, so cancelling one can remove its files without
    // touching the other's.
    ASSERT_EQ(folders().size(), 2u);

    ASSERT_TRUE(ui().tapTitle("Cancel")) << "the Cancel of the front alert, the second export's";
    fnd::RunLoop::main().runUntil([&] { return folders().size() == 1; }, 30);
    ui().settle();
    ASSERT_EQ(folders().size(), 1u) << "the cancelled export took its files away";
    // The first export may have finished in the meantime. Its menu is then up and no progress
    // alert is left to count, so these checks hold only while it still runs.
    if (!ui().findByTitle("Export to Device")) {
        EXPECT_EQ(progressAlerts(), 1u) << "the first export goes on";
        EXPECT_FALSE(IsSynthOpen()) << "the real-time synthesiser waits for the last export";
    }
    fnd::RunLoop::main().runUntil([&] { return ui().findByTitle("Export to Device") != nullptr; }, 120);
    ASSERT_TRUE(ui().pressAlertButton("Export to Device"));
    ui().advanceMs(300);
    // The export that was not cancelled delivers its file complete with its title.
    EXPECT_EQ(soundbank::ProbeValue(soundbank::ProbeAudio(docs("long.m4a")), "TAG:title"), "Long Tune");
    EXPECT_EQ(exportLeftovers(), Strings{});
    EXPECT_TRUE(IsSynthOpen());
}

TEST_F(ImportExportTest, TheMenusRenderOnEveryDeviceAndOrientation)
{
    song("tune.mid", "Tune", 8);
    writeSongOutside("Elsewhere/Song.mid");
    std::ofstream(outside() + "/notes.txt") << "not a song";
    // The pictures go below the build folder, or below /tmp when the variable is not set. They are
    // for looking at; the test checks only that each could be written.
    const char* build = std::getenv("ORV_BINARY_DIR");
    const std::string folder = std::string(build ? build : "/tmp") + "/screens/import-export";
    fs::create_directories(folder);
    for (const char* device : {"ipad", "iphone"})
        for (bool portrait : {false, true}) {
            SCOPED_TRACE(std::string(device) + (portrait ? " portrait" : " landscape"));
            launch(device, portrait);
            // A sheet beside its button on the pad closes with a tap outside it.
            auto close = [&, pad = std::string(device) == "ipad"] {
                if (!pad) return ui().pressAlertButton("Cancel");
                ui().tap({500, 600});
                ui().settle();
                return true;
            };
            const std::string stem = folder + "/" + device + (portrait ? "-portrait" : "-landscape");
            ASSERT_TRUE(tapRow("tune.mid"));
            ASSERT_TRUE(pressBarItem(kImportButton));
            EXPECT_TRUE(ui().renderPNG(stem + "-import-menu.png"));
            ASSERT_TRUE(ui().pressAlertButton("This Computer"));
            ASSERT_TRUE(ui().waitForDocumentPicker());
            // The picker reads the folder in the background, so the picture has to wait until
            // loading has ended.
            ui().documentPicker()->setDirectory(outside());
            fnd::RunLoop::main().runUntil([&] { return !ui().documentPicker()->isLoading(); }, 10);
            ui().settle();
            EXPECT_TRUE(ui().renderPNG(stem + "-import-picker.png"));
            ASSERT_TRUE(ui().cancelDocumentPicker());
            ui().settle();
            ASSERT_TRUE(pressBarItem(kExportButton));
            EXPECT_TRUE(ui().renderPNG(stem + "-export-choice.png"));
            ASSERT_TRUE(ui().pressAlertButton("Audio File"));
            ui().settle();
            EXPECT_TRUE(ui().renderPNG(stem + "-export-progress.png"));
            fnd::RunLoop::main().runUntil([&] { return ui().findByTitle("Export to Device") != nullptr; }, 60);
            ui().settle();
            EXPECT_TRUE(ui().renderPNG(stem + "-export-menu.png"));
            ASSERT_TRUE(close());
            ui().advanceMs(300);
            // Closing the menu without choosing a destination must remove the finished audio as
            // well.
            EXPECT_EQ(exportLeftovers(), Strings{});
        }
}

} // namespace
} // namespace playliststest
