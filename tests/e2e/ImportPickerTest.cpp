// The import picker of the real program on a private X display, driven by
// the keyboard as a person does: it opens in the person's music folder,
// letters typed with xdotool choose a song and Return imports it; a path
// typed into the location field imports that file at once.

#include "support/e2e/DesktopSession.h"
#include "support/e2e/ProgramFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The pad in landscape (the program's default), window coordinates: the Files
// bar's import button, the import menu's "This Computer" beside it, and the
// picker's location field in its sheet with the field's clear button.
constexpr int kImportX = 60, kImportY = 112;
constexpr int kThisComputerX = 160, kThisComputerY = 155;
constexpr int kLocationX = 512, kLocationY = 142, kClearX = 756;

bool AppearsWithin(const fs::path& path, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Clicks at the window's point once the rectangle is at rest, and waits until
// its picture has changed and come to rest again (a menu fades in, a sheet
// slides in); whether it changed.
bool ClickAndAwaitChange(e2e::DesktopSession& desktop, const e2e::WindowGeometry& w, int x, int y, int left, int top,
                         int width, int height)
{
    const auto before = desktop.waitForRest(w.x + left, w.y + top, width, height);
    desktop.click(w.x + x, w.y + y);
    if (e2e::CountDifferentPixels(desktop.waitForChange(before, w.x + left, w.y + top, 200), before) <= 200) return false;
    desktop.waitForRest(w.x + left, w.y + top, width, height);
    return true;
}

TEST(ImportPicker, TypedLettersAndATypedPathImportWithTheKeyboard)
{
    e2e::DesktopSession desktop;
    if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
    const fs::path root = desktop.folder(), home = root / "home", person = root / "person";
    e2e::WriteSong(home / "Documents/Already.mid", 50);
    // The main screen before the first import and after it, as the headless backend draws them.
    e2e::WriteSong(root / "reference/Documents/Already.mid", 50);
    const auto mainScreen = desktop.headlessPicture({"--home", root / "reference"});
    e2e::WriteSong(root / "reference/Documents/Gamma.mid", 50);
    const auto imported = desktop.headlessPicture({"--home", root / "reference"});
    ASSERT_TRUE(mainScreen && imported);
    for (const char* name : {"Alpha.mid", "Beta.mid", "Gamma.mid"}) e2e::WriteSong(person / "Music" / name, 50);
    e2e::WriteSong(root / "elsewhere/Delta Song.mid", 50);
    fs::create_directories(person / ".config");
    std::ofstream(person / ".config/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Music\"\n";

    auto program = desktop.start({"--home", home}, e2e::OrvantaProgram(),
                                 {"HOME=" + person.string(), "XDG_CONFIG_HOME=" + (person / ".config").string()});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    // The menu beside the button, then the picker's sheet over the list.
    auto openPicker = [&] {
        return ClickAndAwaitChange(desktop, *window, kImportX, kImportY, 10, 130, 290, 80) &&
               ClickAndAwaitChange(desktop, *window, kThisComputerX, kThisComputerY, 250, 74, 520, 44);
    };

    desktop.expectShows(*window, *mainScreen);   // the start-up screen has gone
    ASSERT_TRUE(openPicker()) << program.output();
    desktop.type("ga");
    desktop.key("Return");
    EXPECT_TRUE(AppearsWithin(home / "Documents/Gamma.mid", 30)) << "the music folder's Gamma.mid\n" << program.output();

    desktop.expectShows(*window, *imported);   // the sheet has gone, the list has read the song
    ASSERT_TRUE(openPicker()) << program.output();
    // The location field, clicked, shows its clear button; the button empties it and goes.
    const int clearLeft = window->x + kClearX - 12, clearTop = window->y + kLocationY - 12;
    const auto noClearButton = desktop.screenshot()->crop(clearLeft, clearTop, 24, 24);
    desktop.click(window->x + kLocationX, window->y + kLocationY);
    ASSERT_GT(e2e::CountDifferentPixels(desktop.waitForChange(noClearButton, clearLeft, clearTop, 20), noClearButton), 20u)
        << "the location field is edited";
    desktop.click(window->x + kClearX, window->y + kLocationY);
    ASSERT_LE(e2e::CountDifferentPixels(desktop.waitForPicture(noClearButton, clearLeft, clearTop, 20), noClearButton), 20u)
        << "the location field is empty";
    desktop.type((root / "elsewhere/Delta Song.mid").string());
    desktop.key("Return");
    EXPECT_TRUE(AppearsWithin(home / "Documents/Delta Song.mid", 30)) << "the typed file\n" << program.output();

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
}

} // namespace
