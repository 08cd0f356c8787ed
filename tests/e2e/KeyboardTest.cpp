// The real program driven from the keyboard on a private X display: Space
// plays and pauses and Ctrl+arrows skip (as the desktop's media client sees
// over MPRIS), Escape leaves full-screen lyrics and cancels an alert,
// Return confirms a new folder's name, a long name typed into a field shows
// its end, Tab moves between the WebDAV sign-in's fields, the shortcuts work
// under Russian, Greek and Hebrew layouts by the keys' Latin places and
// under AZERTY by its own letters, the mouse selects (with Shift too),
// pastes the primary selection and Ctrl+Z undoes in a field, Ctrl+BackSpace
// and Ctrl+Delete delete words, and a real input method's composition shows
// in the field before it is committed, and is committed before a shortcut acts.

#include "platform/foundation/FileManager.h"
#include "support/e2e/DesktopMedia.h"
#include "support/e2e/DesktopSession.h"
#include "support/e2e/InputMethod.h"
#include "support/e2e/ProgramFiles.h"
#include "support/foundation/PrivateSessionBus.h"
#include "support/webdav/WebDavServers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Where the pad's screens (the program's default device, landscape) keep
// what the tests press, in window coordinates.
constexpr int kNavigationBarY = 112;           // the Files list's bar
constexpr int kEditX = 993, kNewFolderX = 892, kImportX = 60;
constexpr int kLyricsTabX = 669, kTabsY = 746;
constexpr int kWebDavMenuX = 162, kWebDavMenuY = 200;  // the import menu's "WebDAV Server"
// The New Folder question and its field; the sign-in's fields.
constexpr int kQuestionX = 377, kQuestionY = 306, kQuestionWidth = 270, kQuestionHeight = 156;
constexpr int kFieldX = 393, kFieldY = 376, kFieldWidth = 238, kFieldHeight = 26;
constexpr int kSignInX = 393, kSignInY = 359, kSignInWidth = 238, kSignInHeight = 90;
// X's keycodes of keys by their place (Xvfb's keyboard is evdev's), whatever the layout types there.
constexpr const char *kPlaceOfQ = "24", *kPlaceOfC = "54", *kPlaceOfV = "55";
// How long a file the program writes on a key may take on a busy machine.
constexpr double kSavedSeconds = 30;

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
        home = fs::path(desktop.folder()) / "home";
    }
    void TearDown() override
    {
        if (!program.isRunning()) return;
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(), 0) << program.output();
    }

    // Starts the program and waits for its main screen, as the headless backend
    // draws it from a copy of the home: until the start-up screen has gone, a click finds nothing.
    void startProgram(const std::vector<std::string>& extra = {}, const std::vector<std::string>& environment = {})
    {
        const fs::path reference = fs::path(desktop.folder()) / "reference";
        fs::create_directories(home);
        fs::remove_all(reference);  // a test may start the program more than once
        fs::copy(home, reference, fs::copy_options::recursive);
        auto arguments = [&](const fs::path& of) {
            std::vector<std::string> args{"--home", of.string()};
            args.insert(args.end(), extra.begin(), extra.end());
            return args;
        };
        const auto mainScreen = desktop.headlessPicture(arguments(reference));
        ASSERT_TRUE(mainScreen);
        program = desktop.start(arguments(home), e2e::OrvantaProgram(), environment);
        window = desktop.waitForWindow("Orvanta");
        ASSERT_TRUE(window) << program.output();
        desktop.expectShows(*window, *mainScreen);
    }
    void click(int x, int y, int button = 1, int count = 1) { desktop.click(window->x + x, window->y + y, button, count); }
    // A click with a key held down ("shift"), as a person's hand does it.
    void clickHolding(const std::string& key, int x, int y)
    {
        ASSERT_TRUE(desktop.run({"xdotool", "keydown", key, "mousemove", std::to_string(window->x + x),
                                 std::to_string(window->y + y), "click", "1", "keyup", key}));
    }
    // The keyboard's layout, as the desktop's switcher sets it.
    void useLayout(const std::string& layout) { ASSERT_TRUE(desktop.run({"setxkbmap", layout})) << "setxkbmap (x11-xkb-utils)"; }
    // Clicks into the first field of a question that has come on screen. The
    // question gives its first field the keys only once it has faded in, and
    // a machine that holds the fade up looks to the screen like one at rest:
    // keys typed before would be lost. The click is handled before them.
    void clickIntoField(int x, int y, int width) { click(x + width / 2, y + kFieldHeight / 2); }
    // The Files list's New Folder question, its field being edited.
    void askForANewFolder()
    {
        ASSERT_TRUE(clickChanges(kEditX, kNavigationBarY, 700, 90, window->width - 700, 44)) << "the list's Edit";
        ASSERT_TRUE(clickChanges(kNewFolderX, kNavigationBarY, kFieldX, kFieldY, kFieldWidth, kFieldHeight))
            << "the New Folder question";
        clickIntoField(kFieldX, kFieldY, kFieldWidth);
    }
    // Whether the folder is made (else what there is, for the failure's message).
    ::testing::AssertionResult folderAppears(const std::string& name)
    {
        if (within(kSavedSeconds, [&] { return fs::is_directory(home / "Documents" / name); })) return ::testing::AssertionSuccess();
        auto result = ::testing::AssertionFailure() << "Documents holds:";
        for (const std::string& item : fnd::FileManager::contentsOfDirectory((home / "Documents").string()).value_or(std::vector<std::string>{}))
            result << " \"" << item << "\"";
        return result;
    }
    // The rectangle (window coordinates) once it has held still.
    e2e::ScreenImage settled(int x, int y, int width, int height)
    {
        return desktop.waitForRest(window->x + x, window->y + y, width, height);
    }
    // Whether the rectangle comes to differ from `before` in more than `pixels`
    // (what a key or a click made of it); it has held still again when this returns.
    bool changes(const e2e::ScreenImage& before, int x, int y, size_t pixels = 20)
    {
        if (e2e::CountDifferentPixels(desktop.waitForChange(before, window->x + x, window->y + y, pixels), before) <= pixels) return false;
        settled(x, y, before.width, before.height);
        return true;
    }
    // Clicks once the rectangle is still; whether the click changes it.
    bool clickChanges(int x, int y, int rx, int ry, int rw, int rh)
    {
        const e2e::ScreenImage before = settled(rx, ry, rw, rh);
        click(x, y);
        return changes(before, rx, ry);
    }
    template <typename Done>
    static bool within(double seconds, Done done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return done();
    }

    e2e::DesktopSession desktop;
    fs::path home;
    e2e::ProgramRun program;
    std::optional<e2e::WindowGeometry> window;
};

TEST_F(KeyboardTest, SpacePlaysAndPausesCtrlArrowsSkipAndEscapeLeavesFullScreen)
{
    fndtest::PrivateSessionBus bus;
    if (bus.address().empty()) GTEST_SKIP() << bus.error();
    // A song opened stays stopped, so that the keys start it.
    e2e::WriteSettings(home, {{"SelectionStartsPlayback", fnd::Value(false)}});
    e2e::WriteSong(home / "Documents/Alpha.mid", 400);
    e2e::WriteSong(home / "Documents/Beta.mid", 400);
    e2e::WriteSong(fs::path(desktop.folder()) / "music/Given.mid", 400);
    startProgram({(fs::path(desktop.folder()) / "music/Given.mid").string()});
    ASSERT_TRUE(e2e::LoadedTitleIs("Given.mid")) << program.output();
    click(512, kNavigationBarY);  // the pointer on the window: the keys go there

    desktop.key("space");
    EXPECT_EQ(e2e::AwaitPlayerctl({"status"}, "Playing"), "Playing");
    desktop.key("space");
    EXPECT_EQ(e2e::AwaitPlayerctl({"status"}, "Paused"), "Paused");
    // The list: Alpha, Beta, Given.
    desktop.key("ctrl+Left");
    EXPECT_TRUE(e2e::LoadedTitleIs("Beta.mid")) << program.output();
    desktop.key("ctrl+Right");
    EXPECT_TRUE(e2e::LoadedTitleIs("Given.mid")) << program.output();

    // The lyrics tab (its lyrics black, the song has none), then a click on the
    // lyrics: they cover the top bar until Escape.
    click(kLyricsTabX, kTabsY);
    auto lyricsShown = [&](const e2e::ScreenImage& shot) { return shot.width > 0 && shot.at(window->x + 150, window->y + 250) == 0; };
    ASSERT_TRUE(lyricsShown(desktop.waitForScreen(lyricsShown))) << "the Lyrics tab";
    const e2e::ScreenImage bar = settled(0, 0, window->width, 90);
    click(window->width / 2, 400);
    EXPECT_GT(e2e::CountDifferentPixels(desktop.waitForChange(bar, window->x, window->y, 1000), bar), 1000u) << "full screen";
    desktop.key("Escape");
    const auto back = desktop.waitForPicture(bar, window->x, window->y, 0);
    EXPECT_EQ(e2e::CountDifferentPixels(back, bar), 0u) << "the top bar shows again";
}

TEST_F(KeyboardTest, EscapeCancelsAnAlertReturnConfirmsItAndALongNameShowsItsEnd)
{
    e2e::WriteSong(home / "Documents/Alpha.mid", 50);
    startProgram();
    ASSERT_NO_FATAL_FAILURE(askForANewFolder());

    // Typed past the field's width, the name scrolls: its end is what shows,
    // so Backspace takes away a letter the person sees.
    desktop.type("A folder whose name is much too long for the field");
    const e2e::ScreenImage typed = settled(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
    desktop.key("BackSpace");
    EXPECT_TRUE(changes(typed, kFieldX, kFieldY, 10)) << "the last letter was in sight";
    const e2e::ScreenImage question = settled(kQuestionX, kQuestionY, kQuestionWidth, kQuestionHeight);
    desktop.key("Escape");
    // The answer is handled where the question is taken away: a folder made on Escape would be there by now.
    EXPECT_TRUE(changes(question, kQuestionX, kQuestionY)) << "the question went";
    EXPECT_EQ(fnd::FileManager::contentsOfDirectory((home / "Documents").string()),
              std::optional(std::vector<std::string>{"Alpha.mid"}))
        << "cancelled: no folder";

    ASSERT_TRUE(clickChanges(kNewFolderX, kNavigationBarY, kFieldX, kFieldY, kFieldWidth, kFieldHeight));
    clickIntoField(kFieldX, kFieldY, kFieldWidth);
    desktop.type("Setlist");
    desktop.key("Return");
    EXPECT_TRUE(folderAppears("Setlist")) << program.output();
}

TEST_F(KeyboardTest, TabMovesBetweenTheWebDavSignInsFields)
{
    if (!webdavtest::RcloneServer::available()) GTEST_SKIP() << "no rclone to serve WebDAV";
    const fs::path served = fs::path(desktop.folder()) / "served";
    fs::create_directories(served);
    webdavtest::RcloneServer server;
    ASSERT_TRUE(server.start(served.string(), "ann", "s3cret", desktop.folder())) << server.error();
    startProgram();
    ASSERT_TRUE(clickChanges(kImportX, kNavigationBarY, 10, 134, 304, 100)) << "the import menu";
    ASSERT_TRUE(clickChanges(kWebDavMenuX, kWebDavMenuY, kSignInX, kSignInY, kSignInWidth, kSignInHeight)) << "the sign-in";
    clickIntoField(kSignInX, kSignInY, kSignInWidth);   // the address

    desktop.type(server.url());
    desktop.key("Tab");
    desktop.type("ann");
    desktop.key("Tab");
    desktop.type("s3cret");
    desktop.key("Return");
    // Signed in: the account is kept, with the address and the user name each in its own field.
    const fs::path account = home / "Library/WebDAV/Account.plist";
    ASSERT_TRUE(within(kSavedSeconds, [&] { return fs::exists(account); })) << program.output();
    std::stringstream text;
    text << std::ifstream(account).rdbuf();
    EXPECT_NE(text.str().find("<string>" + server.url() + "</string>"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("<string>ann</string>"), std::string::npos) << text.str();
}

TEST_F(KeyboardTest, UnderARussianLayoutTheShortcutsGoByTheKeysLatinPlaces)
{
    e2e::WriteSong(home / "Documents/Alpha.mid", 50);
    ASSERT_NO_FATAL_FAILURE(useLayout("ru"));
    startProgram();
    ASSERT_NO_FATAL_FAILURE(askForANewFolder());
    desktop.type("\xD0\xA1\xD0\xB5\xD1\x82");  // "Сет": the layout's own letters type themselves
    desktop.key("ctrl+Cyrillic_ef");  // the A key: select all
    desktop.key("ctrl+Cyrillic_es");  // C: copy
    desktop.key("End");
    desktop.key("ctrl+Cyrillic_em");  // V: paste
    desktop.key("Return");
    EXPECT_TRUE(folderAppears("\xD0\xA1\xD0\xB5\xD1\x82\xD0\xA1\xD0\xB5\xD1\x82")) << program.output();
    desktop.key("ctrl+Cyrillic_shorti");  // Q: quit
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
}

TEST_F(KeyboardTest, UnderGreekAndHebrewLayoutsCtrlQQuitsByItsPlaceAndUnderAzertyTheLayoutsOwnLettersHold)
{
    if (!desktop.startWindowManager()) GTEST_SKIP() << desktop.whyNotReady();
    e2e::WriteSong(home / "Documents/Alpha.mid", 50);
    auto ctrl = [](const char* place) { return std::string("ctrl+") + place; };
    // AZERTY has its A where Q's place is: Ctrl there selects, it does not quit.
    ASSERT_NO_FATAL_FAILURE(useLayout("fr"));
    startProgram();
    ASSERT_NO_FATAL_FAILURE(askForANewFolder());
    desktop.type("ab");
    desktop.key(ctrl(kPlaceOfQ));  // AZERTY's A: select all
    desktop.key(ctrl(kPlaceOfC));
    desktop.key("End");
    desktop.key(ctrl(kPlaceOfV));
    desktop.key("Return");
    EXPECT_TRUE(folderAppears("abab")) << program.output();
    // Greek, set while the program runs, has ";" at Q's place, and Hebrew, set
    // before it starts, "/": Ctrl there is Ctrl+Q under both.
    ASSERT_NO_FATAL_FAILURE(useLayout("gr"));
    desktop.key(ctrl(kPlaceOfQ));
    EXPECT_EQ(program.waitForExit(), 0) << "Greek\n" << program.output();
    ASSERT_NO_FATAL_FAILURE(useLayout("il"));
    startProgram();
    desktop.key(ctrl(kPlaceOfQ));
    EXPECT_EQ(program.waitForExit(), 0) << "Hebrew\n" << program.output();
}

TEST_F(KeyboardTest, AClickWithShiftExtendsTheSelectionAndCtrlDeleteAndCtrlBackSpaceDeleteWords)
{
    if (!desktop.startWindowManager()) GTEST_SKIP() << desktop.whyNotReady();
    e2e::WriteSong(home / "Documents/Alpha.mid", 50);
    startProgram();
    ASSERT_NO_FATAL_FAILURE(askForANewFolder());
    desktop.type("alpha beta");
    desktop.key("Home");
    // After the end, with Shift: from the caret at the start, all of it.
    ASSERT_NO_FATAL_FAILURE(clickHolding("shift", kFieldX + kFieldWidth - 20, kFieldY + kFieldHeight / 2));
    desktop.type("one two three");  // in its place
    desktop.key("ctrl+Left");       // before "three"
    desktop.key("ctrl+Delete");     // "three"
    desktop.key("ctrl+BackSpace");  // "two "
    desktop.type("x");
    desktop.key("Return");
    EXPECT_TRUE(folderAppears("one x")) << program.output();
}

TEST_F(KeyboardTest, TheMouseSelectsAWordOrAllPastesTheSelectionWithTheMiddleButtonAndCtrlZUndoes)
{
    e2e::WriteSong(home / "Documents/Alpha.mid", 50);
    startProgram();
    ASSERT_NO_FATAL_FAILURE(askForANewFolder());
    const int middleX = kFieldX + kFieldWidth / 2, rightX = kFieldX + kFieldWidth - 20, y = kFieldY + kFieldHeight / 2;
    desktop.type("old one");
    click(middleX, y, 1, 3);  // a triple click selects it all
    desktop.type("alpha beta");
    click(rightX, y, 1, 2);  // a double click after the end: the last word, which becomes the primary selection
    click(rightX, y, 2);  // pasted after the end
    desktop.type("2");
    desktop.key("ctrl+z");  // the "2"
    desktop.key("ctrl+z");  // the paste
    desktop.key("ctrl+y");  // the paste again
    desktop.key("Return");
    EXPECT_TRUE(folderAppears("alpha betabeta")) << program.output();
}

TEST_F(KeyboardTest, AnInputMethodsCompositionShowsInTheFieldBeforeItIsCommitted)
{
    fndtest::PrivateSessionBus bus;  // SDL reaches the input method only with a session bus
    if (bus.address().empty()) GTEST_SKIP() << bus.error();
    e2e::InputMethod ime(desktop, "Unikey");
    if (!ime.ready()) GTEST_SKIP() << ime.whyNotReady();
    e2e::WriteSong(home / "Documents/Alpha.mid", 50);
    startProgram({}, ime.environment());
    // The input method gets the keys of the window with the X focus, which a window manager would give it.
    ASSERT_TRUE(desktop.run({"xdotool", "windowfocus", "--sync", window->id}));
    ASSERT_NO_FATAL_FAILURE(askForANewFolder());
    const e2e::ScreenImage empty = settled(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
    desktop.type("vieejt");  // Telex for "việt": composed, not yet committed
    ASSERT_TRUE(changes(empty, kFieldX, kFieldY)) << "the composition shows\n" << program.output();
    const e2e::ScreenImage composing = settled(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
    if (const char* dir = std::getenv("ORV_PNG_DIR")) composing.writePNG(std::string(dir) + "/input-method-composing.png");
    desktop.key("space");  // commits it
    ASSERT_TRUE(changes(composing, kFieldX, kFieldY)) << "committed";
    desktop.key("Return");
    EXPECT_TRUE(folderAppears("vi\xE1\xBB\x87t")) << program.output();
}

TEST_F(KeyboardTest, AShortcutDuringACompositionActsOnTheWordCommittedFirst)
{
    fndtest::PrivateSessionBus bus;  // SDL reaches the input method only with a session bus
    if (bus.address().empty()) GTEST_SKIP() << bus.error();
    if (!desktop.startWindowManager()) GTEST_SKIP() << desktop.whyNotReady();
    e2e::InputMethod ime(desktop, "Unikey");
    if (!ime.ready()) GTEST_SKIP() << ime.whyNotReady();
    e2e::WriteSong(home / "Documents/Alpha.mid", 50);
    startProgram({}, ime.environment());
    ASSERT_NO_FATAL_FAILURE(askForANewFolder());
    auto compose = [&] {
        const e2e::ScreenImage before = settled(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
        desktop.type("vieejt");  // Telex for "việt", shown underlined until committed
        ASSERT_TRUE(changes(before, kFieldX, kFieldY)) << "the composition shows\n" << program.output();
    };
    desktop.type("Ha ");
    desktop.key("ctrl+a");
    desktop.key("ctrl+c");  // "Ha " on the clipboard
    desktop.key("End");
    // Ctrl+V while composing: "việt", then what is pasted.
    ASSERT_NO_FATAL_FAILURE(compose());
    desktop.key("ctrl+v");
    // Ctrl+A while composing selects all, "việt" too: a copy of it pasted at the end doubles it.
    ASSERT_NO_FATAL_FAILURE(compose());
    desktop.key("ctrl+a");
    desktop.key("ctrl+c");
    desktop.key("End");
    desktop.key("ctrl+v");
    desktop.key("Return");
    const std::string twice = "Ha vi\xE1\xBB\x87tHa vi\xE1\xBB\x87t";
    EXPECT_TRUE(folderAppears(twice + twice)) << program.output();
}

} // namespace
