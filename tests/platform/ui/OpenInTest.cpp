// Sending a file to another program through the desktop's real opener,
// with a handler of the test's own as the default for the file's type.

#include "UiFixture.h"

#include "platform/ui/AlertSurface.h"
#include "platform/ui/Button.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/ViewController.h"
#include "support/ui/DesktopHandler.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// The length is passed because the data has zero bytes in it: without it the string would end
// after the first four characters. 26 leaves out the literal's own terminator.
const std::string kMidi("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26);

// Puts every callback in one log, so that a test can compare their order as a single string. The
// two about sending add the application they are given.
struct Recorder : ui::DocumentInteractionControllerDelegate {
    Log log;
    void documentInteractionControllerWillPresentOpenInMenu(ui::DocumentInteractionController&) override
    {
        log.add("will-present");
    }
    void documentInteractionControllerDidDismissOpenInMenu(ui::DocumentInteractionController&) override
    {
        log.add("did-dismiss");
    }
    void documentInteractionControllerWillBeginSendingToApplication(ui::DocumentInteractionController&,
                                                                    const std::string& app) override
    {
        log.add("will-begin:" + app);
    }
    void documentInteractionControllerDidEndSendingToApplication(ui::DocumentInteractionController&,
                                                                  const std::string& app) override
    {
        log.add("did-end:" + app);
    }
};

class OpenInTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        root = ui::ViewController::make<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        recorder = std::make_shared<Recorder>();
        driver->settle();
    }
    void TearDown() override
    {
        root.reset();
        UiFixture::TearDown();
    }
    std::shared_ptr<ui::DocumentInteractionController> open(const std::string& path)
    {
        // All controllers of a test report to the same recorder, so one look at the log covers
        // each of them.
        auto c = ui::DocumentInteractionController::interactionControllerWithURL(fnd::Url::fileUrl(path));
        c->setDelegate(recorder);
        return c;
    }
    std::vector<std::string> sheetButtons()
    {
        // Stays empty when no sheet is up, so a missing menu fails the comparison of titles
        // instead of crashing.
        std::vector<std::string> out;
        if (auto* s = dynamic_cast<ui::AlertSurface*>(driver->findByClass("AlertControllerView")))
            for (auto* b : s->alertButtons()) out.push_back(b->currentTitle());
        return out;
    }
    bool waitForLog(const std::string& line)
    {
        // Turns the main run loop until the line is there, since the end of sending may be
        // reported after the button press has returned. The limit keeps a callback that never
        // comes from hanging the test.
        return fnd::RunLoop::main().runUntil(
            [&] {
                auto& l = recorder->log.lines;
                return std::find(l.begin(), l.end(), line) != l.end();
            },
            10);
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<Recorder> recorder;
};

TEST_F(OpenInTest, TheDefaultApplicationGetsTheFileNameIntactWithoutAShell)
{
    uitest::DesktopHandler handler;
    // Spaces and both kinds of quote would split or break an argument in a shell, and the two
    // substitutions would each create a file of a different name, which tells which of them ran.
    std::string path = handler.folder() + "/it's a \"song\" $(touch pwned) `touch pwned2`.mid";
    std::ofstream(path, std::ios::binary) << kMidi;
    auto c = open(path);
    ASSERT_TRUE(c->presentOpenInMenuFromRect({10, 10, 40, 40}, *root->view(), false));
    driver->settle();
    // The person sees the application's display name, while the delegate below is told its desktop
    // file's name.
    EXPECT_EQ(c->applicationName(), "Test Handler");
    EXPECT_EQ(sheetButtons(), (std::vector<std::string>{"Test Handler", "Cancel"}));
    ASSERT_TRUE(driver->pressAlertButton("Test Handler"));
    auto got = handler.received();
    ASSERT_EQ(got.size(), 1u);
    // One launch with one argument: the path arrived unsplit and unescaped.
    EXPECT_EQ(got[0], (std::vector<std::string>{path}));
    ASSERT_TRUE(waitForLog("did-end:orvtest-handler.desktop"));
    // The menu's dismissal falls between the beginning and the end of sending, so a delegate must
    // not take it for the end.
    EXPECT_EQ(recorder->log.joined(),
              "will-present will-begin:orvtest-handler.desktop did-dismiss did-end:orvtest-handler.desktop");
    // Nothing ran the name as a command, and the file stays for the other program.
    for (auto* dir : {".", handler.folder().c_str()})
        for (auto* name : {"pwned", "pwned2"}) EXPECT_FALSE(std::filesystem::exists(std::string(dir) + "/" + name));
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(OpenInTest, AFileNoApplicationTakesShowsNoMenuAndCancelSendsNothing)
{
    uitest::DesktopHandler handler;
    std::string text = handler.folder() + "/notes.txt";
    std::ofstream(text) << "a set list\n";
    // This file exists, so it is its type that no application takes. The next one has a type the
    // handler takes but is not there. Both must be refused before the delegate hears anything.
    EXPECT_FALSE(open(text)->presentOpenInMenuFromRect({}, *root->view(), false));
    EXPECT_FALSE(open(handler.folder() + "/missing.mid")->presentOpenInMenuFromRect({}, *root->view(), false));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(recorder->log.joined(), "");

    std::string song = handler.folder() + "/song.mid";
    std::ofstream(song, std::ios::binary) << kMidi;
    auto c = open(song);
    ASSERT_TRUE(c->presentOpenInMenuFromRect({10, 10, 40, 40}, *root->view(), false));
    driver->settle();
    driver->tap({900, 700});  // outside the sheet beside its source: the iPad's Cancel
    driver->settle();
    // Without a choice the log has neither will-begin nor did-end, only the menu's own pair.
    EXPECT_EQ(recorder->log.joined(), "will-present did-dismiss");
    EXPECT_TRUE(handler.received(1, 0.2).empty());
}

TEST_F(OpenInTest, AnApplicationThatFailsToOpenTheFileIsShownToThePerson)
{
    // The handler takes the file and then exits with status 1, so the failure comes after a launch
    // that worked.
    uitest::DesktopHandler handler({.mimeTypes = {"audio/midi"}, .name = "Broken Player", .exitStatus = 1});
    std::string song = handler.folder() + "/song.mid";
    std::ofstream(song, std::ios::binary) << kMidi;
    auto c = open(song);
    ASSERT_TRUE(c->presentOpenInMenuFromRect({}, *root->view(), false));
    driver->settle();
    ASSERT_TRUE(driver->pressAlertButton("Broken Player"));
    // The file's arrival is checked first, to tell a program that failed from one that was never
    // started.
    ASSERT_EQ(handler.received().size(), 1u);
    // The alert depends on the program's exit, so the run loop has to turn until it appears.
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return driver->findByTitle("Cannot Open File") != nullptr; }, 10));
    // The message names the file without its folder and the application by its display name.
    EXPECT_TRUE(driver->findByTitle("“song.mid” could not be opened in Broken Player."));
    // No did-end follows a failed opening: a delegate that waits for it to clean up would wait in
    // vain here.
    EXPECT_EQ(recorder->log.joined(), "will-present will-begin:orvtest-handler.desktop did-dismiss");
}

} // namespace
