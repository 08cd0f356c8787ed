// The document picker over the local file system and the document menu:
// what a folder lists, picking without touching the file, saving a copy
// into a folder, where an import opens, the keyboard (a typed path, typed
// letters in the list), and the menu's entries.

#include "UiFixture.h"

#include "platform/foundation/FileManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/AlertSurface.h"
#include "platform/ui/Button.h"
#include "platform/ui/DocumentMenuViewController.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/DocumentTypes.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "support/foundation/ScopedEnvironment.h"
#include "support/foundation/TemporarySandbox.h"

#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs the document picker and the document menu against real files in a temporary home folder,
// and checks what the delegate hears, what is shown and what is left on disk. SetUp points HOME at
// the sandbox and shows an empty root controller; present() puts a picker on it with Outcome as
// the delegate, which turns each call into a log entry. Folders are listed in the background, so a
// change of folder is followed by a wait before rows are read. The sample song is built with an
// explicit length because it holds zero bytes, which would otherwise end it early.
const std::string kMidi("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26);

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, so
// comparing with known content also shows that the file exists.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One object serves as delegate of both the picker and the menu, so a single log shows which of
// them reported and in what order.
struct Outcome : ui::DocumentPickerDelegate, ui::DocumentMenuDelegate {
    Log log;
    std::shared_ptr<ui::DocumentPickerViewController> picker;
    void documentPickerDidPickDocumentAtURL(ui::DocumentPickerViewController&, const fnd::Url& url) override
    {
        log.add("picked " + url.path());
    }
    void documentPickerWasCancelled(ui::DocumentPickerViewController&) override { log.add("cancelled"); }
    void documentMenuDidPickDocumentPicker(ui::DocumentMenuViewController&,
                                           std::shared_ptr<ui::DocumentPickerViewController> p) override
    {
        log.add("menu picker");
        // The picker made by the menu is kept, so that the menu test can look at its mode and file
        // after the menu has gone.
        picker = std::move(p);
    }
    void documentMenuWasCancelled(ui::DocumentMenuViewController&) override { log.add("menu cancelled"); }
};

class DocumentPickerTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        if (const char* h = std::getenv("HOME")) savedHome = h;
        // HOME has to point into the sandbox before a picker is made, since the home folder is
        // where pickers start and where ~ leads.
        setenv("HOME", box.home().c_str(), 1);
        root = ui::ViewController::make<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        outcome = std::make_shared<Outcome>();
        driver->settle();
    }
    void TearDown() override
    {
        // The controllers and the delegate are let go while the base fixture is still up; its own
        // TearDown runs last.
        root.reset();
        outcome.reset();
        setenv("HOME", savedHome.c_str(), 1);
        UiFixture::TearDown();
    }
    std::shared_ptr<ui::DocumentPickerViewController> present(std::shared_ptr<ui::DocumentPickerViewController> p)
    {
        p->setDelegate(outcome);
        root->presentViewController(p, false);
        // Waits for the first listing, so callers can read rows at once. This is an EXPECT because
        // a fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(driver->waitForDocumentPicker());
        return p;
    }

    fndtest::TemporarySandbox box;
    std::string savedHome;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<Outcome> outcome;
};

TEST_F(DocumentPickerTest, AFolderListsFoldersAndFilesOfTheTypesWithoutHiddenOrSpecialItems)
{
    std::string d = box.home() + "/Music";
    box.writeFile("Music/Pop/hit.mid", kMidi);
    box.writeFile("Music/song.txt", kMidi);                          // MIDI by its header
    box.writeFile("Music/mac.mid", std::string(128, '\0') + kMidi);  // behind a resource header
    // The name says MIDI and the content does not. With only the MIDI type asked for, it is listed
    // but cannot be picked, the reverse of song.txt.
    box.writeFile("Music/fake.mid", "not a song");
    // The length of 16 is given because the header contains zero bytes.
    box.writeFile("Music/bank.sf2", std::string("RIFF\x10\0\0\0sfbkLIST", 16));
    box.writeFile("Music/.hidden.mid", kMidi);
    // The name is not valid UTF-8. It has to come back byte for byte, or the path built from it
    // would not find the file.
    box.writeFile("Music/b\xE9sam\xE9.mid", kMidi);  // a Latin-1 name
    // Opening a pipe to read its header would block until something writes to it, so its kind has
    // to be known before its content is looked at.
    mkfifo((d + "/pipe.mid").c_str(), 0644);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/sock", d.c_str());
    // Binding is what creates the socket's entry in the folder; the listing must leave it out like
    // the pipe.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The target is relative to the folder that holds the link, so this leads to Music/Pop and is
    // listed as a folder.
    symlink("Pop", (d + "/Linked").c_str());
    symlink("nowhere.mid", (d + "/broken.mid").c_str());
    // Two links that point at each other never resolve. Like the broken link above, they are
    // dropped from the list without making the listing fail.
    symlink("loop2", (d + "/loop1").c_str());
    symlink("loop1", (d + "/loop2").c_str());

    struct Case {
        std::vector<std::string> types;
        std::string expected;  // name:kind, kind f folder, + pickable file, - other file
    } cases[] = {
        {{ui::kDocumentTypeMIDIAudio}, "Linked:f Pop:f bank.sf2:- b\xE9sam\xE9.mid:+ fake.mid:- mac.mid:+ song.txt:+"},
        {{ui::kDocumentTypeMIDIAudio, ui::kDocumentTypeData},
         "Linked:f Pop:f bank.sf2:+ b\xE9sam\xE9.mid:+ fake.mid:+ mac.mid:+ song.txt:+"},
    };
    // The first row accepts only MIDI. The second adds the general data type, which turns bank.sf2
    // and fake.mid from - to + and changes neither the order nor the set of items.
    for (auto& c : cases) {
        auto listing = ui::ListFolderForPicking(d, c.types);
        std::string got;
        // A folder is marked f whatever its pickable flag says, so that flag is compared for files
        // only.
        for (auto& e : listing.entries)
            got += (got.empty() ? "" : " ") + e.name + ":" + (e.isFolder ? "f" : e.pickable ? "+" : "-");
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(listing.error, "");
    }
    close(sock);
    // A folder that cannot be read gives the system's own message and no entries, where the folder
    // above gave entries and an empty error.
    auto missing = ui::ListFolderForPicking(d + "/gone", {ui::kDocumentTypeData});
    EXPECT_EQ(missing.error, "No such file or directory");
    EXPECT_TRUE(missing.entries.empty());
}

TEST_F(DocumentPickerTest, PickingAFileHandsOverItsPathAndLeavesItAsItWas)
{
    std::string song = box.writeFile("Music/Pop/Blue Moon.mid", kMidi);
    box.writeFile("Music/notes.txt", "text");
    // The state before the pick is kept so that a rewrite or a replacement of the file would show
    // afterwards.
    struct stat before;
    ASSERT_EQ(stat(song.c_str(), &before), 0);
    auto p = present(ui::DocumentPickerViewController::make({ui::kDocumentTypeMIDIAudio}));
    // It opens at the home folder, with the way up first.
    EXPECT_EQ(p->directory(), box.home());
    // The first section holds just the row that leads up, which is why {0, 0} is tapped further
    // down to leave Pop. Entries of the folder are looked up by name.
    EXPECT_EQ(p->tableView().numberOfRowsInSection(0), 1);
    EXPECT_TRUE(p->indexPathForEntry("Music"));
    // A file not of the types does nothing when tapped.
    EXPECT_FALSE(driver->pickDocument(box.home() + "/Music/notes.txt"));
    EXPECT_EQ(outcome->log.joined(), "");
    // Into a folder by its row, up again by the first row, then the song.
    driver->tapView(*p->tableView().cellForRowAtIndexPath(*p->indexPathForEntry("Pop")));
    ASSERT_TRUE(driver->waitForDocumentPicker());
    EXPECT_EQ(p->directory(), box.home() + "/Music/Pop");
    EXPECT_EQ(p->topViewController()->title(), "Pop");
    driver->tapView(*p->tableView().cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(driver->waitForDocumentPicker());
    EXPECT_EQ(p->directory(), box.home() + "/Music");
    ASSERT_TRUE(driver->pickDocument(song));
    EXPECT_EQ(outcome->log.joined(), "picked " + song);
    // The picker takes itself off the screen after a pick; the delegate does not have to dismiss
    // it.
    EXPECT_EQ(root->presentedViewController(), nullptr);
    struct stat after;
    ASSERT_EQ(stat(song.c_str(), &after), 0);
    EXPECT_EQ(Read(song), kMidi);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // The same inode means the file was not swapped for a copy, which equal content alone would
    // not show.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(DocumentPickerTest, AFolderLinkLeadsToTheFolderItselfAndAnUnreadableFolderSaysWhy)
{
    box.writeFile("Music/a.mid", kMidi);
    // The link leads to the folder it is in. If the picker kept the path as given, each visit
    // could make it longer, as in Music/again/again; it has to show plain Music.
    symlink(".", (box.home() + "/Music/again").c_str());
    auto p = present(ui::DocumentPickerViewController::make({ui::kDocumentTypeData}));
    p->setDirectory(box.home() + "/Music/again");
    ASSERT_TRUE(driver->waitForDocumentPicker());
    EXPECT_EQ(p->directory(), box.home() + "/Music");
    // The folder goes away while the picker is showing it. Asking for it again must report the
    // reason in the list and not quietly move elsewhere.
    std::filesystem::remove_all(box.home() + "/Music");
    p->setDirectory(box.home() + "/Music");
    ASSERT_TRUE(driver->waitForDocumentPicker());
    EXPECT_EQ(p->folderError(), "No such file or directory");
    EXPECT_TRUE(driver->findByTitle("The folder “Music” cannot be read: No such file or directory."));
    ASSERT_TRUE(driver->cancelDocumentPicker());
    EXPECT_EQ(outcome->log.joined(), "cancelled");
}

TEST_F(DocumentPickerTest, AHugeFolderListsInTheBackgroundAndEveryRowCanBeReached)
{
    std::string d = box.home() + "/Many";
    std::filesystem::create_directories(d);
    // Counting from 100000 gives every name six digits, so order by name is order by number and
    // song111999 is the last row. Each stream is a temporary that closes its file at once, so
    // 12000 open files do not pile up.
    for (int i = 0; i < 12000; ++i) std::ofstream(d + "/song" + std::to_string(100000 + i) + ".mid") << kMidi;
    auto p = present(ui::DocumentPickerViewController::make({ui::kDocumentTypeMIDIAudio}));
    // Picking the last entry means the row has to be reached far below the part first on screen.
    ASSERT_TRUE(driver->pickDocument(d + "/song111999.mid"));
    EXPECT_EQ(outcome->log.joined(), "picked " + d + "/song111999.mid");
}

// The copy saved is a new file of the user's own (their usual mode, not the
// original's), and the next export opens where this one went.
TEST_F(DocumentPickerTest, SavingHereCopiesTheFileIntoTheFolderNeverOverAnother)
{
    std::string out = box.writeFile("tmp/Blue Moon.m4a", "audio");
    // The source gets an unusual mode on purpose, so that a copy which took the mode along would
    // be caught by the last check on the saved file.
    ASSERT_EQ(chmod(out.c_str(), 0755), 0);
    std::string taken = box.writeFile("Music/Blue Moon.m4a", "the person's own");
    box.writeFile("Export/readme.txt", "x");
    // A picker made from a file's URL saves that file; one made from a list of types opens files.
    auto p = present(ui::DocumentPickerViewController::make(fnd::Url::fileUrl(out)));
    EXPECT_FALSE(driver->pickDocument(box.home() + "/Export/readme.txt"));  // files are not the choice here
    // Music already holds a file of the same name, so the save is refused with an alert and that
    // file keeps its content.
    EXPECT_FALSE(driver->pickExportFolder(box.home() + "/Music"));
    EXPECT_TRUE(driver->findByTitle("Cannot Save Here"));
    EXPECT_EQ(Read(taken), "the person's own");
    // The alert has to be closed before another folder can be chosen in the picker beneath it.
    ASSERT_TRUE(driver->pressAlertButton("OK"));
    ASSERT_TRUE(driver->pickExportFolder(box.home() + "/Export"));
    // The delegate is given the path of the new copy, not that of the file being exported.
    EXPECT_EQ(outcome->log.joined(), "picked " + box.home() + "/Export/Blue Moon.m4a");
    EXPECT_EQ(Read(box.home() + "/Export/Blue Moon.m4a"), "audio");
    EXPECT_EQ(Read(out), "audio");
    // The mask can only be read by setting it, so it is set to 0 and put back straight away.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat saved {};
    ASSERT_EQ(stat((box.home() + "/Export/Blue Moon.m4a").c_str(), &saved), 0);
    // The expected mode is that of a newly created file. With a mask of 022, for example, 0666
    // becomes 0644, whatever the 0755 of the source.
    EXPECT_EQ(saved.st_mode & 07777, 0666 & ~mask);

    EXPECT_EQ(present(ui::DocumentPickerViewController::make(fnd::Url::fileUrl(out)))->directory(), box.home() + "/Export");
    ASSERT_TRUE(driver->cancelDocumentPicker());
    // With the remembered folder removed, the next export has to fall back to the home folder and
    // not open on an error.
    std::filesystem::remove_all(box.home() + "/Export");
    EXPECT_EQ(present(ui::DocumentPickerViewController::make(fnd::Url::fileUrl(out)))->directory(), box.home()) << "a folder gone since";
}

TEST_F(DocumentPickerTest, AnImportOpensWhereTheLastOneWasTakenFromElseInTheMusicFolder)
{
    // With this variable unset, the user's folders are looked up under .config in HOME, which is
    // the sandbox, and not in the real settings of whoever runs the test.
    fndtest::ScopedEnvironment config("XDG_CONFIG_HOME", std::nullopt);
    box.writeFile("Tunes/a.mid", kMidi);
    const std::string song = box.writeFile("Elsewhere/Pop/hit.mid", kMidi);
    // Presents a new picker and returns the folder it opens at. The picker stays on screen, and a
    // controller presents one at a time, so each call has to be followed by close() before the
    // next.
    auto opensAt = [&](ui::DocumentPickerMode mode = ui::DocumentPickerMode::Import) {
        return mode == ui::DocumentPickerMode::Import
                   ? present(ui::DocumentPickerViewController::make({ui::kDocumentTypeMIDIAudio}))->directory()
                   : present(ui::DocumentPickerViewController::make(fnd::Url::fileUrl(song)))->directory();
    };
    auto close = [&] { ASSERT_TRUE(driver->cancelDocumentPicker()); };

    EXPECT_EQ(opensAt(), box.home()) << "no music folder named, none taken from";
    close();
    // The desktop's own name for the music folder; one that is not there counts for none.
    box.writeFile(".config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Missing\"\n");
    // The file names a music folder that does not exist, so the answer is the same as with no file
    // at all.
    EXPECT_EQ(opensAt(), box.home());
    close();
    box.writeFile(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
    EXPECT_EQ(opensAt(), box.home() + "/Tunes");
    close();

    // A completed pick is what sets the remembered folder; the pickers cancelled above left no
    // trace. From here Elsewhere/Pop wins over the music folder.
    present(ui::DocumentPickerViewController::make({ui::kDocumentTypeMIDIAudio}));
    ASSERT_TRUE(driver->pickDocument(song));
    EXPECT_EQ(opensAt(), box.home() + "/Elsewhere/Pop") << "where the last import was taken from";
    close();
    // Imports and exports remember their folders apart, so the import just made does not move
    // where an export opens.
    EXPECT_EQ(opensAt(ui::DocumentPickerMode::ExportToService), box.home()) << "an export starts at home";
    close();
    std::filesystem::remove_all(box.home() + "/Elsewhere");
    // The fallback goes one step at a time: the last folder is gone, so the music folder comes
    // next, and home would follow only if that were missing too.
    EXPECT_EQ(opensAt(), box.home() + "/Tunes") << "a folder gone since";
    close();
}

TEST_F(DocumentPickerTest, ATypedPathShowsAFolderOrPicksAFileAtOnce)
{
    const std::string song = box.writeFile("Music/Pop/Blue Moon.mid", kMidi);
    box.writeFile("Music/notes.txt", "text");
    auto p = present(ui::DocumentPickerViewController::make({ui::kDocumentTypeMIDIAudio}));
    ui::TextField& field = p->locationField();
    EXPECT_EQ(field.text(), box.home()) << "the field shows where the list is";
    // Types a path as a person would. The field is tapped only when it is not being edited, and
    // its text is cleared first because it shows the current folder and the typed text would be
    // added to it. The wait's result is ignored, since Return may end in a folder, an alert or a
    // closed picker.
    auto enter = [&](const std::string& typed) {
        if (!field.isEditing()) EXPECT_TRUE(driver->tapView(field));
        field.setText("");
        EXPECT_TRUE(driver->type(typed));
        EXPECT_TRUE(driver->pressKey({ui::Key::Return}));
        driver->waitForDocumentPicker();
    };

    enter("~/Music/Pop");
    EXPECT_EQ(p->directory(), box.home() + "/Music/Pop");
    EXPECT_EQ(field.text(), box.home() + "/Music/Pop");
    EXPECT_EQ(window->firstResponder(), &p->tableView()) << "the list has the keyboard again";

    // Each row is typed while the picker shows Music/Pop. A relative path starts from there, so
    // ../notes.txt means Music/notes.txt, which exists but is not of the type asked for.
    struct Refusal {
        std::string typed, message;
    } refusals[] = {
        {"/nowhere/at all", "There is no folder or file “/nowhere/at all”."},
        {"../notes.txt", "“notes.txt” cannot be chosen here."},   // not a MIDI file
    };
    for (const auto& r : refusals) {
        enter(r.typed);
        EXPECT_EQ(p->directory(), box.home() + "/Music/Pop") << r.typed;
        EXPECT_TRUE(driver->findByTitle(r.message)) << r.typed;
        // The alert is closed so that the next round can reach the field again.
        ASSERT_TRUE(driver->pressAlertButton("OK"));
    }
    EXPECT_EQ(outcome->log.joined(), "");

    // A bare name is looked up in the folder shown, and naming a file picks it at once without a
    // tap on its row.
    enter("Blue Moon.mid");
    EXPECT_EQ(outcome->log.joined(), "picked " + song);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(DocumentPickerTest, TypedLettersInTheListChooseTheFirstNameStartingWithThemAndReturnOpensIt)
{
    const std::string d = box.home() + "/Music";
    // The names mix upper and lower case and include a folder, so that matching has to ignore case
    // and the order of rows decides between names with the same start.
    for (const char* name : {"Alpha.mid", "beta.mid", "Bäm.mid", "Charlie.mid", "Bravo/x.mid"})
        box.writeFile(std::string("Music/") + name, kMidi);
    auto p = present(ui::DocumentPickerViewController::make({ui::kDocumentTypeMIDIAudio}));
    ASSERT_EQ(window->firstResponder(), &p->tableView()) << "the list has the keyboard from the start";
    // Reads the choice from the text of the selected row's cell, so it checks what is shown; with
    // no selection it gives a marker that matches none of the names.
    auto chosen = [&] {
        auto ip = p->tableView().indexPathForSelectedRow();
        return ip ? p->tableView().cellForRowAtIndexPath(*ip)->textLabel().text() : std::string("(none)");
    };
    // Typed while the folder is still being listed, a letter counts once it is.
    p->setDirectory(d);
    // Guards the step that follows: if the listing were already done, the letter would not be
    // typed during loading and the test would prove nothing about it.
    ASSERT_TRUE(p->isLoading());
    ASSERT_TRUE(driver->type("c"));
    ASSERT_TRUE(driver->waitForDocumentPicker());
    EXPECT_EQ(chosen(), "Charlie.mid");
    // Long enough for the c just typed to be forgotten, so the first step below starts a new name.
    driver->advanceMs(1500);

    // The rows build on each other. A letter 100 ms after the last joins it, while 1500 ms starts
    // afresh. So B and then Ä look for "bä", and the choice moves from Bravo to Bäm.mid.
    struct Step {
        const char* typed;
        int64_t pauseMs;   // before the letter
        const char* chosen;
    } steps[] = {
        {"b", 0, "Bravo"},            // folders come first
        {"e", 100, "beta.mid"},       // typed together: "be", whatever the case
        {"c", 1500, "Charlie.mid"},   // after a pause a new name is looked for
        {"x", 100, "Charlie.mid"},    // "cx" is nobody: the choice stays
        {"B", 1500, "Bravo"},
        {"Ä", 100, "Bäm.mid"},        // letters beyond ASCII fold too
    };
    for (const Step& step : steps) {
        driver->advanceMs(step.pauseMs);
        ASSERT_TRUE(driver->type(step.typed));
        EXPECT_EQ(chosen(), step.chosen) << step.typed;
    }
    ASSERT_TRUE(driver->pressKey({ui::Key::Return}));
    EXPECT_EQ(outcome->log.joined(), "picked " + d + "/Bäm.mid");
}

TEST_F(DocumentPickerTest, KeysThatTypeAndTheArrowsAcrossAreTheListsNotThePlayersBehindIt)
{
    // The handler claims every key it is given and records it, so an empty list proves that the
    // picker's list took the keys before the program could.
    std::vector<ui::Key> programKeys;
    auto program = ui::Application::shared().addKeyHandler([&](const ui::KeyEvent& key) {
        programKeys.push_back(key.key);
        return true;
    });
    // The names differ only by the space. If it were lost on the way, the letters would read "bc"
    // and choose Bc.mid.
    for (const char* name : {"B c.mid", "Bc.mid"}) box.writeFile(std::string("Music/") + name, kMidi);
    auto p = present(ui::DocumentPickerViewController::make({ui::kDocumentTypeMIDIAudio}));
    p->setDirectory(box.home() + "/Music");
    ASSERT_TRUE(driver->waitForDocumentPicker());
    // A key that types comes with its text, as the keyboard sends them.
    for (char c : std::string("b c")) {
        // Each character goes in twice, as a key press and then as text. Both have to be handled
        // by the list: the press must not reach the program, and the text must extend the name
        // looked for.
        driver->pressKey(c == ' ' ? ui::KeyEvent{ui::Key::Space} : ui::KeyEvent{ui::Key::Character, 0, c});
        ASSERT_TRUE(driver->type(std::string(1, c)));
    }
    driver->pressKey({ui::Key::Left});
    driver->pressKey({ui::Key::Right});
    EXPECT_TRUE(programKeys.empty()) << "Space would play, the arrows move a bar";
    auto ip = p->tableView().indexPathForSelectedRow();
    ASSERT_TRUE(ip);
    EXPECT_EQ(p->tableView().cellForRowAtIndexPath(*ip)->textLabel().text(), "B c.mid") << "the space is part of the name";
    // A letter with Control, an arrow with Alt and a media key type nothing and do not move within
    // the list, so each is passed on to the program exactly once.
    for (ui::KeyEvent shortcut : {ui::KeyEvent{ui::Key::Character, ui::KeyModifierControl, 'q'},
                                  ui::KeyEvent{ui::Key::Left, ui::KeyModifierAlt}, ui::KeyEvent{ui::Key::PlayPause}}) {
        programKeys.clear();
        driver->pressKey(shortcut);
        EXPECT_EQ(programKeys, std::vector<ui::Key>{shortcut.key}) << "the program's shortcuts still reach it";
    }
}

TEST_F(DocumentPickerTest, TheListOutlivingThePickerTakesKeysWithoutCallingIt)
{
    box.writeFile("Music/Alpha.mid", kMidi);
    auto p = present(ui::DocumentPickerViewController::make({ui::kDocumentTypeMIDIAudio}));
    p->setDirectory(box.home() + "/Music");
    ASSERT_TRUE(driver->waitForDocumentPicker());
    // Takes a share in the table so that it lives on after the picker that made it, with whatever
    // links back to the picker it still has.
    auto list = std::static_pointer_cast<ui::TableView>(p->tableView().shared_from_this());
    p->cancel();
    driver->settle();
    // Drops the test's own reference after the dismissal has settled, so that the picker can go
    // while the table stays.
    p.reset();
    ASSERT_EQ(root->presentedViewController(), nullptr);
    // The table has to be in a window before it can become first responder and receive the keys
    // below.
    root->view()->addSubview(list);
    ASSERT_TRUE(list->becomeFirstResponder());
    EXPECT_TRUE(driver->type("a"));
    driver->pressKey({ui::Key::Return});
    // The one entry is from the cancel itself. Neither the letter nor Return may bring another
    // call to the delegate once the picker is gone.
    EXPECT_EQ(outcome->log.joined(), "cancelled");
}

TEST_F(DocumentPickerTest, TheMenuOffersThePickerAmongTheCallersOptions)
{
    struct Case {
        const char* press;
        const char* log;
    } cases[] = {
        {"This Computer", "menu picker"},
        {"Export to Device", "option"},
        {"Cancel", "menu cancelled"},
    };
    for (auto& c : cases) {
        outcome->log.lines.clear();
        // The menu is made from a file's URL, so the picker it offers is one for saving. Nothing
        // here writes that file, as the test only looks at the path.
        auto menu = ui::DocumentMenuViewController::make(fnd::Url::fileUrl(box.home() + "/tmp/x.m4a"));
        menu->setDelegate(outcome);
        // The options are added in the opposite order to the one expected, so their places must
        // come from First and Last. The picker's own entry goes between them and Cancel ends the
        // list.
        menu->addOption("Email File", nullptr, ui::DocumentMenuOrder::Last, [&] { outcome->log.add("mail"); });
        menu->addOption("Export to Device", nullptr, ui::DocumentMenuOrder::First, [&] { outcome->log.add("option"); });
        root->presentViewController(menu, false);
        driver->settle();
        // The sheet is found by its class name and cast to reach its buttons. If it is not found
        // the cast gives null, and the next line stops the test.
        auto* sheet = dynamic_cast<ui::AlertSurface*>(driver->findByClass("AlertControllerView"));
        ASSERT_TRUE(sheet);
        std::vector<std::string> titles;
        for (auto* b : sheet->alertButtons()) titles.push_back(b->currentTitle());
        EXPECT_EQ(titles, (std::vector<std::string>{"Export to Device", "This Computer", "Email File", "Cancel"}));
        ASSERT_TRUE(driver->pressAlertButton(c.press));
        driver->settle();
        EXPECT_EQ(outcome->log.joined(), c.log) << c.press;
        // Whichever entry is pressed, the menu has left the screen, so the next round can present
        // a new one on the same root.
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
    // The picker it hands over is made for the menu's file and mode.
    ASSERT_TRUE(outcome->picker);
    EXPECT_EQ(outcome->picker->documentPickerMode(), ui::DocumentPickerMode::ExportToService);
    EXPECT_EQ(outcome->picker->url()->path(), box.home() + "/tmp/x.m4a");
}

} // namespace
