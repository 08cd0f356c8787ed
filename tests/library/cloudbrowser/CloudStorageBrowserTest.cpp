// The cloud-storage browser as a user meets it, against rclone serving a
// temporary folder: signing in (a wrong password first), the listing with
// folders first and only song files, entering a folder, downloading with
// the progress alert (also after cancelling it), refreshing, unlinking, and
// a sign-in given up.

#include "library/DBRootViewController.h"

#include "library/ListRowMetrics.h"

#include "platform/cloud/WebDavSession.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/foundation/VirtualTime.h"
#include "support/ui/UiDriver.h"
#include "support/webdav/FileTree.h"
#include "support/webdav/WebDavServers.h"
#include "widgets/MyProgressAlert.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace {

using Names = std::vector<std::string>;
using webdavtest::FilesBelow;
// Both sides of a test use this account: serve() starts rclone with it, and linkNow() or the
// sign-in alert presents it. The scripted server is started with the password alone.
constexpr const char* kUser = "mia";
constexpr const char* kPassword = "correct horse";

// What the application delegate does when the session's sign-in ends.
struct AppDelegateStandIn : cloud::WebDavSessionDelegate {
    // Posts for a sign-in that succeeded and for one that failed alike, since the session is not
    // looked at; whoever hears the notification has to ask the session which it was.
    void sessionDidEndSignIn(cloud::WebDavSession&) override
    {
        fnd::NotificationCenter::defaultCenter().post(kDropBoxHandleOpenURLNotification);
    }
};

// The window with a file browser stand-in at the bottom of a navigation
// stack, and the shared session; the server is the test's.
class BrowserFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device is settled first, before the window takes its size from the screen and the
        // first views are made.
        ui::Device::current().setProfile(*ui::Device::profileNamed("ipad"));
        ui::Device::current().setSystemVersion("9.3");
        // A setting of the whole process, not of this window, so TearDown() puts it back for the
        // tests that follow.
        ui::SetAnimationsInstant(true);
        window = ui::Window::make(ui::Screen::main().bounds());
        bottom = ui::ViewController::make();
        bottom->setTitle("Files");
        nav = std::make_shared<ui::NavigationController>(bottom);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver = std::make_unique<uitest::UiDriver>(*window);
        driver->settle();
        fnd::FileManager::createDirectory(logs, true);
        fnd::FileManager::createDirectory(chosen, true);
        // The delegate and the shared session are in place before a test opens the browser, so
        // that even a sign-in begun by its opening is reported to appDelegate.
        session->setDelegate(&appDelegate);
        cloud::WebDavSession::setSharedSession(session);
    }

    void TearDown() override
    {
        // The driver was made on a reference to the window, so it goes before the window does.
        driver.reset();
        // A skip in a derived SetUp() comes before the window is made, and googletest still calls
        // TearDown() then, so the window may be null here.
        if (window) window->setRootViewController(nullptr);
        nav.reset();
        bottom.reset();
        window.reset();
        cloud::WebDavSession::setSharedSession(nullptr);
        session.reset();
        ui::SetAnimationsInstant(false);
        // One more turn of the main loop once the session is let go, while the sandbox and the
        // other members still exist; they are destroyed after TearDown().
        fnd::RunLoop::main().runOnce(0);
    }

    // The main loop on the virtual clock while the network works in real time.
    bool waitFor(const std::function<bool()>& done, double seconds = 20)
    {
        // The limit is in real time, because the server is another process that the virtual clock
        // cannot hurry. A turn sleeps 2 ms and moves the virtual clock by 10 ms, so 20 real
        // seconds are at most about 10,000 turns, or 100 virtual seconds.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            driver->advanceMs(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One more step after the condition holds, so that work it has just set off on the main
        // loop can run before the test looks at the screen.
        driver->advanceMs(10);
        return true;
    }

    // Links the session directly, past the sign-in alert, for tests that are about something else.
    // A failed ASSERT leaves this helper alone and not the test that called it, as googletest
    // returns from the current function.
    void linkNow(const std::string& url, const std::string& password = kPassword)
    {
        bool done = false;
        session->link({url, kUser, password}, [&](const cloud::WebDavError& e) {
            EXPECT_FALSE(e) << cloud::WebDavErrorText(e);
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }

    std::shared_ptr<DBRootViewController> open()
    {
        // The browser is given functions, not values: the first names the folder downloads go to,
        // the second records the folder it reports once a file has arrived.
        auto browser = PushCloudStorageBrowser(*nav, [this] { return chosen; },
                                               [this](const std::string& folder) { rescans.push_back(folder); });
        driver->advanceMs(50);
        return browser;
    }

    DBRootViewController* top() const { return dynamic_cast<DBRootViewController*>(nav->topViewController().get()); }

    // The listing once it has arrived (the spinner gone).
    Names listed(DBRootViewController& screen)
    {
        // Both halves count: a refresh keeps the old items while it works, so items alone would
        // pass at once, and a listing that failed ends the work without items. Tests also call
        // this just to wait, dropping the result.
        EXPECT_TRUE(waitFor([&] { return !screen.isWorking() && screen.items(); })) << "no listing";
        Names out;
        // Folders are marked with a slash, so one comparison checks names, order and kind: the
        // folder "a" gives "a/", the file "b.MID" stays as it is.
        if (screen.items())
            for (const auto& item : *screen.items()) out.push_back(item.fileName() + (item.isDirectory() ? "/" : ""));
        return out;
    }

    ui::TableViewCell& cell(DBRootViewController& screen, int row)
    {
        // The row counts folders and songs together: in a/, c/, b.MID, big.mid, song.kar, row 2 is
        // b.MID and row 3 big.mid.
        auto c = screen.tableView()->cellForRowAtIndexPath({0, row});
        EXPECT_TRUE(c) << "row " << row << " is not shown";
        return *c;
    }

    // Finds alerts presented on the navigation controller as an AlertController, such as the
    // sign-in. Error alerts are an AlertView and are looked up by errorShown() instead.
    ui::AlertController* alert() const { return dynamic_cast<ui::AlertController*>(nav->presentedViewController().get()); }

    // The message of the error alert once it has come (and is answered); empty when none came.
    std::string errorShown()
    {
        waitFor([&] { return driver->findByTitle("Error Loading File") != nullptr; }, 10);
        auto* alert = dynamic_cast<ui::AlertView*>(driver->findByClass("AlertView"));
        // The text is copied before OK is pressed, as the alert need not outlive the press. When
        // no alert came within the 10 seconds the result is empty, which no caller expects, so the
        // comparison there fails.
        const std::string message = alert ? alert->message() : "";
        driver->pressAlertButton("OK");
        driver->advanceMs(50);
        return message;
    }

    // A bar item of the top screen by its title, or by its tag for one shown as a picture.
    bool tapBarItem(const std::string& title, int tag = -1)
    {
        // The first item that matches and has a view is tapped. The tag is an alternative to the
        // title, not a further condition, so tapRefresh() passes an empty title and lets the tag
        // find its item.
        for (auto& item : top()->navigationItem().rightBarButtonItems())
            if ((item->displayTitle() == title || item->tag() == tag) && item->view()) return driver->tapView(*item->view());
        return false;
    }
    bool tapRefresh() { return tapBarItem("", kDropBoxRefreshButtonTag); }

    // What a test left in the sandbox outside the server's logs and the account.
    std::set<std::string> written() const
    {
        std::set<std::string> files;
        for (const auto& f : FilesBelow(sandbox.home()))
            if (f.rfind("logs/", 0) != 0 && f.rfind("served/", 0) != 0 && f.rfind("Library/", 0) != 0) files.insert(f);
        return files;
    }

    // Declared first: the paths below are built from it, and as members are destroyed in reverse
    // order it outlives the others.
    fndtest::TemporarySandbox sandbox;
    fndtest::VirtualTime time;
    const std::string logs = sandbox.home() + "/logs";
    const std::string chosen = sandbox.documents() + "/Chosen";
    AppDelegateStandIn appDelegate;
    std::shared_ptr<cloud::WebDavSession> session = cloud::WebDavSession::make();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> bottom;
    std::shared_ptr<ui::NavigationController> nav;
    std::unique_ptr<uitest::UiDriver> driver;
    // The folders the browser reported after an import, in order. Tests take the first entry as
    // the sign that the download has finished.
    Names rescans;
};

class CloudStorageBrowserTest : public BrowserFixture {
protected:
    void SetUp() override
    {
        // Checked before the base SetUp(), so a machine without rclone builds no window; the base
        // TearDown() allows for that.
        if (!webdavtest::RcloneServer::available()) GTEST_SKIP() << "rclone is not installed; the WebDAV tests need it";
        BrowserFixture::SetUp();
        // The capital extension has to be listed like a small one, while notes.txt and .hidden.mid
        // must stay out. The .keep file is there to make the folder c exist. What remains is a/,
        // c/, b.MID, song.kar.
        put("b.MID", "b");
        put("a/inner.mid", "inner");
        put("song.kar", "karaoke");
        put("c/.keep", "");
        put("notes.txt", "n");
        put(".hidden.mid", "h");
        serve();
    }

    void serve(const std::string& bwlimit = {})
    {
        // Stopping first lets a test call this again with a bandwidth limit, in place of the
        // server SetUp() started. Do so before linkNow(), which reads the server's address when it
        // links.
        server.stop();
        ASSERT_TRUE(server.start(served, kUser, kPassword, logs, bwlimit)) << server.error();
    }

    void put(const std::string& relative, const std::string& bytes)
    {
        std::string path = served + "/" + relative;
        // Makes the parent folders too, so "a/inner.mid" needs no step of its own. A file put
        // while the server runs is there for the next refresh.
        fnd::FileManager::createDirectory(fnd::DeletingLastPathComponent(path), true);
        ASSERT_TRUE(fnd::WriteFileAtomically(path, bytes));
    }

    // This name hides the base version with its two parameters, so the base has to be named in the
    // call.
    void linkNow() { BrowserFixture::linkNow(server.url()); }

    const std::string served = sandbox.home() + "/served";
    // Members of the derived class are destroyed before those of the base, so the server is gone
    // before the sandbox that holds its folder and logs.
    webdavtest::RcloneServer server;
};

TEST_F(CloudStorageBrowserTest, SigningInAsksAgainAfterAWrongPasswordThenLists)
{
    auto browser = open();
    ASSERT_TRUE(browser);
    ASSERT_TRUE(alert()) << "the sign-in is shown when the browser opens unlinked";
    EXPECT_EQ(alert()->title(), "WebDAV Server");
    // The fields are counted from 0: address, user, password.
    EXPECT_TRUE(alert()->textFields().at(2)->isSecureTextEntry());
    EXPECT_FALSE(browser->navigationItem().rightBarButtonItems()[0]->isEnabled());   // Done waits for the link
    ASSERT_TRUE(driver->typeInAlertField(0, server.url()));
    ASSERT_TRUE(driver->typeInAlertField(1, kUser));
    ASSERT_TRUE(driver->typeInAlertField(2, "wrong"));
    ASSERT_TRUE(driver->pressAlertButton("Sign In"));

    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->message(), "The server did not accept the user name or password.");
    // The second question keeps the address and the user but empties the password, so the test
    // types field 2 alone before signing in again.
    EXPECT_EQ(alert()->textFields()[0]->text(), server.url());
    EXPECT_EQ(alert()->textFields()[1]->text(), kUser);
    EXPECT_EQ(alert()->textFields()[2]->text(), "");
    EXPECT_FALSE(session->isLinked());
    ASSERT_TRUE(driver->typeInAlertField(2, kPassword));
    ASSERT_TRUE(driver->pressAlertButton("Sign In"));

    // Tests reach no desktop's password store: the password stays in the account file, and the user hears so once.
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
    EXPECT_EQ(alert()->title(), "The password is kept in a file");
    EXPECT_EQ(alert()->message(), "The desktop's password store could not keep the password, so it is kept in this "
                                  "file, which only your user account can read:\n" + session->accountPath() +
                                      "\n\nThere is no desktop session bus to reach a password store.");
    ASSERT_TRUE(driver->pressAlertButton("OK"));
    EXPECT_EQ(alert(), nullptr);

    EXPECT_EQ(listed(*browser), (Names{"a/", "c/", "b.MID", "song.kar"}));
    EXPECT_TRUE(session->isLinked());
    EXPECT_EQ(browser->navigationItem().rightBarButtonItems()[1]->title(), "Unlink");
    EXPECT_TRUE(browser->navigationItem().rightBarButtonItems()[0]->isEnabled());
    driver->settle();
    // The titles run from the screen's edge inwards, and that is also the index order used above:
    // 0 is Done, 1 is Unlink.
    EXPECT_EQ(uitest::UiDriver::rightBarTitlesFromEdge(browser->navigationItem()), (Names{"Done", "Unlink", "\u21bb"}));
    EXPECT_EQ(top(), browser.get());
}

TEST_F(CloudStorageBrowserTest, ListsFoldersFirstThenSongsAndEntersAFolder)
{
    linkNow();
    auto browser = open();
    EXPECT_EQ(listed(*browser), (Names{"a/", "c/", "b.MID", "song.kar"}));
    // The title is waited for on its own, as the listing may arrive before the name of the server
    // replaces the plain title.
    ASSERT_TRUE(waitFor([&] { return browser->title() != "WebDAV"; }));
    EXPECT_EQ(browser->title(), "WebDAV ( " + server.url().substr(7, server.url().size() - 8) + " )");
    EXPECT_EQ(cell(*browser, 0).accessoryType(), ui::TableViewCellAccessory::DisclosureIndicator);
    EXPECT_TRUE(cell(*browser, 0).imageView().image());
    // Row 2 is the first song, b.MID: a song carries the button that downloads it where a folder
    // has the arrow.
    EXPECT_TRUE(dynamic_cast<ui::Button*>(cell(*browser, 2).accessoryView().get()));
    EXPECT_EQ(browser->tableView()->rectForRowAtIndexPath({0, 0}).height(), ListRowHeight());

    ASSERT_TRUE(driver->tapView(cell(*browser, 0)));
    ASSERT_TRUE(waitFor([&] { return top() != browser.get(); }));
    auto* inner = top();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->folderPath(), "/a");
    EXPECT_EQ(inner->title(), "a");
    EXPECT_EQ(listed(*inner), Names{"inner.mid"});

    // Done closes every browser screen, back to the file browser.
    ASSERT_TRUE(tapBarItem("Done"));
    driver->advanceMs(50);
    EXPECT_EQ(nav->topViewController(), bottom);
}

TEST_F(CloudStorageBrowserTest, ADownloadShowsProgressAndLandsUnderAFreeName)
{
    put("big.mid", std::string(400 * 1024, 'x'));
    serve("300K");   // over a second, so the alert is seen on the way
    linkNow();
    // The name is taken in the chosen folder before the download starts, so the new file has to
    // become big-1.mid and this one must keep its bytes.
    ASSERT_TRUE(fnd::WriteFileAtomically(chosen + "/big.mid", "the user's own"));
    auto browser = open();
    Names names = listed(*browser);
    ASSERT_EQ(names, (Names{"a/", "c/", "b.MID", "big.mid", "song.kar"}));

    auto* add = dynamic_cast<ui::Button*>(cell(*browser, 3).accessoryView().get());
    ASSERT_TRUE(add);
    ASSERT_TRUE(driver->tapView(*add));
    EXPECT_FALSE(add->isEnabled());
    ASSERT_TRUE(browser->importProgressAlert());
    EXPECT_TRUE(driver->findByTitle("Importing file..."));
    // Either end will do: more than a fifth of the file (80 of 400 KiB) has come, or the alert has
    // gone. With the second, a lost alert fails on the next line at once instead of after 20
    // seconds, and it is never read through a null pointer.
    ASSERT_TRUE(waitFor([&] { return !browser->importProgressAlert() || browser->importProgressAlert()->content()->progressView->progress() > 0.2f; }));
    EXPECT_TRUE(browser->importProgressAlert()) << "the alert stays while the file arrives";

    ASSERT_TRUE(waitFor([&] { return !rescans.empty(); }));
    EXPECT_EQ(rescans, Names{chosen});
    EXPECT_FALSE(browser->importProgressAlert());
    driver->advanceMs(500);
    EXPECT_FALSE(driver->findByClass("QLPopoverView"));
    std::string bytes;
    ASSERT_TRUE(fnd::ReadWholeFile(chosen + "/big-1.mid", bytes));
    EXPECT_EQ(bytes.size(), 400u * 1024);
    ASSERT_TRUE(fnd::ReadWholeFile(chosen + "/big.mid", bytes));
    EXPECT_EQ(bytes, "the user's own");
    // The temporary folder must be empty again: nothing of the download may be left there once the
    // song is in its place.
    EXPECT_EQ(fnd::FileManager::contentsOfDirectory(sandbox.tmp())->size(), 0u);

    // The tapped file's button stays off, also when its row is built again; the others stay on.
    browser->tableView()->reloadData();
    driver->settle();
    EXPECT_FALSE(dynamic_cast<ui::Button*>(cell(*browser, 3).accessoryView().get())->isEnabled());
    EXPECT_TRUE(dynamic_cast<ui::Button*>(cell(*browser, 2).accessoryView().get())->isEnabled());
}

TEST_F(CloudStorageBrowserTest, CancellingTheProgressAlertClosesItAndTheFileStillArrives)
{
    put("big.mid", std::string(400 * 1024, 'x'));
    serve("300K");
    linkNow();
    auto browser = open();
    listed(*browser);
    ASSERT_TRUE(driver->tapView(*cell(*browser, 3).accessoryView()));
    ASSERT_TRUE(driver->findByClass("QLPopoverView"));
    ASSERT_TRUE(driver->tapTitle("Cancel"));
    driver->advanceMs(500);
    EXPECT_FALSE(browser->importProgressAlert());
    EXPECT_FALSE(driver->findByClass("QLPopoverView"));
    EXPECT_FALSE(driver->findByClass("MyBlockedActivityView"));
    // Shows that the cancel came in the middle of the download; without the slow server the file
    // could be there already and the wait below would prove nothing.
    EXPECT_FALSE(fnd::FileManager::fileExists(chosen + "/big.mid"));

    // Cancel closes the alert and not the transfer. No file holds the name this time, so the song
    // lands as big.mid itself.
    ASSERT_TRUE(waitFor([&] { return !rescans.empty(); }));
    EXPECT_TRUE(fnd::FileManager::fileExists(chosen + "/big.mid"));
}

TEST_F(CloudStorageBrowserTest, RefreshingAnUnchangedFolderKeepsTheListAndStopsTheSpinner)
{
    linkNow();
    auto browser = open();
    const Names before = listed(*browser);
    server.pause();  // the spinner shows while the answer is out
    ASSERT_TRUE(tapRefresh());
    EXPECT_TRUE(browser->isWorking());
    EXPECT_TRUE(driver->findByClass("ActivityIndicatorView"));
    server.resume();
    EXPECT_EQ(listed(*browser), before);
    EXPECT_FALSE(driver->findByClass("ActivityIndicatorView"));

    // A changed folder shows its change.
    put("new.kar", "k");
    ASSERT_TRUE(tapRefresh());
    EXPECT_EQ(listed(*browser), (Names{"a/", "c/", "b.MID", "new.kar", "song.kar"}));
}

// A listing the server holds back: the spinner turns in the middle of the
// screen, over the empty or the old list, until the answer comes; on the
// first screen, on a folder's screen and on a refresh alike.
TEST_F(CloudStorageBrowserTest, WhileAListingIsAwaitedTheSpinnerTurnsInTheMiddleOfTheScreen)
{
    enum class Wait { Opening, EnteringAFolder, Refreshing };
    linkNow();
    // The rounds build on each other: the first leaves the root listing shown, the second enters
    // its row 0, the folder a, and the third refreshes that folder's screen.
    for (Wait wait : {Wait::Opening, Wait::EnteringAFolder, Wait::Refreshing}) {
        SCOPED_TRACE(wait == Wait::Opening ? "opening" : wait == Wait::EnteringAFolder ? "entering a folder" : "refreshing");
        // The last round's listing has to be in before the server is paused, or the pause would
        // hold that one too. On opening there is no browser screen yet, so top() would be null.
        if (wait != Wait::Opening) listed(*top());
        server.pause();
        if (wait == Wait::Opening) ASSERT_TRUE(open());
        if (wait == Wait::EnteringAFolder) ASSERT_TRUE(driver->tapView(cell(*top(), 0)));
        if (wait == Wait::Refreshing) ASSERT_TRUE(tapRefresh());
        driver->advanceMs(100);
        // Taken after the step above, when a newly pushed screen is already on top.
        DBRootViewController& screen = *top();
        ASSERT_TRUE(screen.isWorking());
        auto* spinner = dynamic_cast<ui::ActivityIndicatorView*>(driver->findByClass("ActivityIndicatorView"));
        ASSERT_TRUE(spinner);
        EXPECT_TRUE(spinner->isAnimating());
        EXPECT_TRUE(spinner->isDescendantOf(screen.view().get()));
        // Converted to the window's coordinates, which can be compared with the screen because the
        // window was made with the screen's bounds.
        const gfx::Rect onScreen = spinner->convertRectToView(spinner->bounds(), nullptr);
        const gfx::Rect screenBounds = ui::Screen::main().bounds();
        EXPECT_NEAR(onScreen.midX(), screenBounds.midX(), 1) << onScreen.origin.x;
        EXPECT_NEAR(onScreen.midY(), screenBounds.midY(), 1) << onScreen.origin.y;
        const int phase = spinner->phase();
        driver->advanceMs(250);
        EXPECT_NE(spinner->phase(), phase) << "it turns";

        // The answer is let through before the round ends, so that the next one starts from a
        // finished listing.
        server.resume();
        listed(screen);
        EXPECT_FALSE(driver->findByClass("ActivityIndicatorView"));
    }
}

TEST_F(CloudStorageBrowserTest, AFailedListingKeepsTheItemsAndSaysSo)
{
    linkNow();
    auto browser = open();
    const Names before = listed(*browser);
    server.stop();
    ASSERT_TRUE(tapRefresh());
    ASSERT_TRUE(waitFor([&] { return !browser->isWorking(); }));
    // The stopped server's port is held, each connection reset as it comes:
    // the client meets the reset while it sends its request or while it
    // waits for the answer, whichever the machine's timing gives.
    EXPECT_THAT(errorShown(), testing::AnyOf("There was an error loading the file.\nThe connection to the server was interrupted.",
                                             "There was an error loading the file.\nThe server could not be reached. (Connection reset by peer)"));
    // Nothing is fetched here: the screen has stopped working and still has its items, so this
    // returns the old list at once.
    EXPECT_EQ(listed(*browser), before);
}

TEST_F(CloudStorageBrowserTest, UnlinkingAsksFirstThenForgetsTheAccountAndReturns)
{
    linkNow();
    auto browser = open();
    listed(*browser);
    ASSERT_TRUE(tapBarItem("Unlink"));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "Do you want to unlink WebDAV?");
    ASSERT_TRUE(driver->pressAlertButton("Cancel"));
    driver->advanceMs(50);
    // The first Cancel must change nothing, so the same button can be pressed again below and ask
    // anew.
    EXPECT_TRUE(session->isLinked());

    ASSERT_TRUE(tapBarItem("Unlink"));
    ASSERT_TRUE(driver->pressAlertButton("OK"));
    driver->advanceMs(50);
    EXPECT_FALSE(session->isLinked());
    // Forgetting reaches the disk as well: the account file holds what was kept of the sign-in,
    // and it must go with the link.
    EXPECT_FALSE(fnd::FileManager::fileExists(session->accountPath()));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "Account Unlinked.");
    EXPECT_EQ(alert()->message(), "Your WebDAV account has been unlinked.");
    // The browser closes once this second alert is answered; until then the test still has a
    // screen to find it on.
    ASSERT_TRUE(driver->pressAlertButton("OK"));
    driver->advanceMs(50);
    EXPECT_EQ(nav->topViewController(), bottom);
}

TEST_F(CloudStorageBrowserTest, CancellingTheSignInReturnsToTheFileBrowser)
{
    auto browser = open();
    ASSERT_TRUE(alert());
    ASSERT_TRUE(driver->pressAlertButton("Cancel"));
    driver->advanceMs(50);
    EXPECT_EQ(nav->topViewController(), bottom);
    EXPECT_FALSE(session->isLinked());
    EXPECT_FALSE(alert());
}

// The same browser against a scripted server that gives false lengths, broken-off answers and odd
// names. The session is linked in SetUp(), so the tests start at the listing.
class HostileServerBrowserTest : public BrowserFixture {
protected:
    void SetUp() override
    {
        if (!webdavtest::ScriptedWebDavServer::available()) GTEST_SKIP() << "python3 is not installed";
        BrowserFixture::SetUp();
        ASSERT_TRUE(server.start(kPassword, logs)) << server.error();
        // Set before linking, so they are in force from the first request. A stalled download has
        // to fail within the 10 seconds errorShown() waits for its alert.
        session->setTimeoutsForTesting({5, 1});
        linkNow(server.url());
    }

    // Taps the row of `name` on the top screen; false when it is not listed.
    bool tapRow(const std::string& name, bool addButton)
    {
        auto* screen = top();
        // A screen without items ends the loop at once and gives false. Names are compared without
        // the slash that listed() adds, so a folder is asked for as "broken", not "broken/".
        for (size_t row = 0; screen->items() && row < screen->items()->size(); ++row) {
            if ((*screen->items())[row].fileName() != name) continue;
            auto& c = cell(*screen, static_cast<int>(row));
            // The button at the end of a song's row starts its download, while a tap on the row
            // itself enters a folder.
            return addButton ? driver->tapView(*c.accessoryView()) : driver->tapView(c);
        }
        return false;
    }


    webdavtest::ScriptedWebDavServer server;
};

// Each fault ends in the error alert, its reason the second line.
TEST_F(HostileServerBrowserTest, EveryFaultEndsInTheErrorAlertWithItsReasonAndLeavesNothing)
{
    auto browser = open();
    // Folders first, each kind in the server's order; the text file is left out.
    EXPECT_EQ(listed(*browser),
              (Names{"hostile/", "broken/", "short/", "ok.mid", "false-length.mid", "cut-short.mid", "stall.mid", "moved.mid"}));

    const std::string failed = "There was an error loading the file.\n", interrupted = "The connection to the server was interrupted.";
    struct Case { const char* name; std::string reason; };
    // HTTP 302 is a redirect; it has to be reported as an error and not followed. The other three
    // promise more bytes than they may or stop before the end.
    for (const Case& c : {Case{"false-length.mid", "The file is too large."}, Case{"cut-short.mid", interrupted},
                          Case{"stall.mid", interrupted}, Case{"moved.mid", "The server answered with an error. (HTTP 302)"}}) {
        ASSERT_TRUE(tapRow(c.name, true)) << c.name;
        EXPECT_EQ(errorShown(), failed + c.reason) << c.name;
        EXPECT_FALSE(browser->importProgressAlert()) << c.name;
        // Checked after each fault, so a partial file left anywhere in the sandbox is pinned to
        // the song that left it.
        EXPECT_EQ(written(), std::set<std::string>{}) << c.name;
    }
    for (const Case& c : {Case{"broken", "The server's answer could not be understood."}, Case{"short", interrupted}}) {
        ASSERT_TRUE(tapRow(c.name, false)) << c.name;
        ASSERT_TRUE(waitFor([&] { return top() != browser.get(); }));
        EXPECT_EQ(errorShown(), failed + c.reason) << c.name;
        // The folder's screen is pushed before its listing fails, so it stays on top with no items
        // at all, which is not the same as an empty list. The test pops it itself to get back to
        // the root for the next case.
        EXPECT_EQ(top()->items(), std::nullopt) << c.name;
        nav->popViewController(false);
        driver->advanceMs(50);
    }

    // Only the safe names directly in the folder are offered, and only they can be fetched.
    ASSERT_TRUE(tapRow("hostile", false));
    ASSERT_TRUE(waitFor([&] { return top() != browser.get(); }));
    EXPECT_EQ(listed(*top()), (Names{"ok.mid", "remote.mid", "&xxe;.mid"}));
    ASSERT_TRUE(tapRow("ok.mid", true));
    // No failed download above may have reported a folder, or this wait would be over before
    // ok.mid had arrived.
    ASSERT_TRUE(waitFor([&] { return !rescans.empty(); }));
    // The whole sandbox is compared, so this also shows that listing the odd names wrote nothing
    // outside the chosen folder.
    EXPECT_EQ(written(), std::set<std::string>{"Documents/Chosen/ok.mid"});
}

} // namespace

