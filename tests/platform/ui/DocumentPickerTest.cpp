// The document picker over the local file system and the document menu:
// what a folder lists, picking without touching the file, saving a copy
// into a folder, and the menu's entries.

#include "UiFixture.h"

#include "platform/foundation/FileManager.h"
#include "platform/ui/AlertSurface.h"
#include "platform/ui/Button.h"
#include "platform/ui/DocumentMenuViewController.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/DocumentTypes.h"
#include "platform/ui/TableView.h"
#include "support/foundation/TemporarySandbox.h"

#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const std::string kMidi("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26);

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
        setenv("HOME", box.home().c_str(), 1);
        root = ui::ViewController::make<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        outcome = std::make_shared<Outcome>();
        driver->settle();
    }
    void TearDown() override
    {
        root.reset();
        outcome.reset();
        setenv("HOME", savedHome.c_str(), 1);
        UiFixture::TearDown();
    }
    std::shared_ptr<ui::DocumentPickerViewController> present(std::shared_ptr<ui::DocumentPickerViewController> p)
    {
        p->setDelegate(outcome);
        root->presentViewController(p, false);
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
    box.writeFile("Music/fake.mid", "not a song");
    box.writeFile("Music/bank.sf2", std::string("RIFF\x10\0\0\0sfbkLIST", 16));
    box.writeFile("Music/.hidden.mid", kMidi);
    box.writeFile("Music/b\xE9sam\xE9.mid", kMidi);  // a Latin-1 name
    mkfifo((d + "/pipe.mid").c_str(), 0644);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s/sock", d.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    symlink("Pop", (d + "/Linked").c_str());
    symlink("nowhere.mid", (d + "/broken.mid").c_str());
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
    for (auto& c : cases) {
        auto listing = ui::ListFolderForPicking(d, c.types);
        std::string got;
        for (auto& e : listing.entries)
            got += (got.empty() ? "" : " ") + e.name + ":" + (e.isFolder ? "f" : e.pickable ? "+" : "-");
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(listing.error, "");
    }
    close(sock);
    auto missing = ui::ListFolderForPicking(d + "/gone", {ui::kDocumentTypeData});
    EXPECT_EQ(missing.error, "No such file or directory");
    EXPECT_TRUE(missing.entries.empty());
}

TEST_F(DocumentPickerTest, PickingAFileHandsOverItsPathAndLeavesItAsItWas)
{
    std::string song = box.writeFile("Music/Pop/Blue Moon.mid", kMidi);
    box.writeFile("Music/notes.txt", "text");
    struct stat before;
    ASSERT_EQ(stat(song.c_str(), &before), 0);
    auto p = present(ui::DocumentPickerViewController::make({ui::kDocumentTypeMIDIAudio}));
    // It opens at the home folder, with the way up first.
    EXPECT_EQ(p->directory(), box.home());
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
    EXPECT_EQ(root->presentedViewController(), nullptr);
    struct stat after;
    ASSERT_EQ(stat(song.c_str(), &after), 0);
    EXPECT_EQ(Read(song), kMidi);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(DocumentPickerTest, AFolderLinkLeadsToTheFolderItselfAndAnUnreadableFolderSaysWhy)
{
    box.writeFile("Music/a.mid", kMidi);
    symlink(".", (box.home() + "/Music/again").c_str());
    auto p = present(ui::DocumentPickerViewController::make({ui::kDocumentTypeData}));
    p->setDirectory(box.home() + "/Music/again");
    ASSERT_TRUE(driver->waitForDocumentPicker());
    EXPECT_EQ(p->directory(), box.home() + "/Music");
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
    for (int i = 0; i < 12000; ++i) std::ofstream(d + "/song" + std::to_string(100000 + i) + ".mid") << kMidi;
    auto p = present(ui::DocumentPickerViewController::make({ui::kDocumentTypeMIDIAudio}));
    ASSERT_TRUE(driver->pickDocument(d + "/song111999.mid"));
    EXPECT_EQ(outcome->log.joined(), "picked " + d + "/song111999.mid");
}

TEST_F(DocumentPickerTest, SavingHereCopiesTheFileIntoTheFolderNeverOverAnother)
{
    std::string out = box.writeFile("tmp/Blue Moon.m4a", "audio");
    std::string taken = box.writeFile("Music/Blue Moon.m4a", "the person's own");
    box.writeFile("Export/readme.txt", "x");
    auto p = present(ui::DocumentPickerViewController::make(fnd::Url::fileUrl(out)));
    EXPECT_FALSE(driver->pickDocument(box.home() + "/Export/readme.txt"));  // files are not the choice here
    EXPECT_FALSE(driver->pickExportFolder(box.home() + "/Music"));
    EXPECT_TRUE(driver->findByTitle("Cannot Save Here"));
    EXPECT_EQ(Read(taken), "the person's own");
    ASSERT_TRUE(driver->pressAlertButton("OK"));
    ASSERT_TRUE(driver->pickExportFolder(box.home() + "/Export"));
    EXPECT_EQ(outcome->log.joined(), "picked " + box.home() + "/Export/Blue Moon.m4a");
    EXPECT_EQ(Read(box.home() + "/Export/Blue Moon.m4a"), "audio");
    EXPECT_EQ(Read(out), "audio");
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
        auto menu = ui::DocumentMenuViewController::make(fnd::Url::fileUrl(box.home() + "/tmp/x.m4a"));
        menu->setDelegate(outcome);
        menu->addOption("Email File", nullptr, ui::DocumentMenuOrder::Last, [&] { outcome->log.add("mail"); });
        menu->addOption("Export to Device", nullptr, ui::DocumentMenuOrder::First, [&] { outcome->log.add("option"); });
        root->presentViewController(menu, false);
        driver->settle();
        auto* sheet = dynamic_cast<ui::AlertSurface*>(driver->findByClass("AlertControllerView"));
        ASSERT_TRUE(sheet);
        std::vector<std::string> titles;
        for (auto* b : sheet->alertButtons()) titles.push_back(b->currentTitle());
        EXPECT_EQ(titles, (std::vector<std::string>{"Export to Device", "This Computer", "Email File", "Cancel"}));
        ASSERT_TRUE(driver->pressAlertButton(c.press));
        driver->settle();
        EXPECT_EQ(outcome->log.joined(), c.log) << c.press;
        EXPECT_EQ(root->presentedViewController(), nullptr);
    }
    // The picker it hands over is made for the menu's file and mode.
    ASSERT_TRUE(outcome->picker);
    EXPECT_EQ(outcome->picker->documentPickerMode(), ui::DocumentPickerMode::ExportToService);
    EXPECT_EQ(outcome->picker->url()->path(), box.home() + "/tmp/x.m4a");
}

} // namespace
