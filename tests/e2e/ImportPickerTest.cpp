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

// Waits until the window's picture stays the same for a moment: the start-up
// screen gone, a rescan's blocking view lifted.
void WaitUntilStill(e2e::DesktopSession& desktop, const e2e::WindowGeometry& w)
{
    auto picture = [&] { return desktop.screenshot()->crop(w.x, w.y, w.width, w.height); };
    auto last = picture();
    for (int look = 0, still = 0; look < 50 && still < 3; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        auto now = picture();
        still = e2e::CountDifferentPixels(last, now) == 0 ? still + 1 : 0;
        last = std::move(now);
    }
}

// Clicks at the window's point until the rectangle's picture changes and
// comes to rest (the program may still be busy with what came before, and
// sheets move in); whether it did.
bool ClickUntilChanged(e2e::DesktopSession& desktop, const e2e::WindowGeometry& w, int x, int y, int left, int top,
                       int width, int height)
{
    auto picture = [&] { return desktop.screenshot()->crop(w.x + left, w.y + top, width, height); };
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto before = picture();
        desktop.click(w.x + x, w.y + y);
        auto last = before;
        for (int look = 0; look < 30; ++look) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const auto now = picture();
            if (e2e::CountDifferentPixels(before, now) > 200 && e2e::CountDifferentPixels(last, now) == 0) return true;
            last = now;
        }
    }
    return false;
}

TEST(ImportPicker, TypedLettersAndATypedPathImportWithTheKeyboard)
{
    e2e::DesktopSession desktop;
    if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
    const fs::path root = desktop.folder(), home = root / "home", person = root / "person";
    e2e::WriteSong(home / "Documents/Already.mid", 50);
    for (const char* name : {"Alpha.mid", "Beta.mid", "Gamma.mid"}) e2e::WriteSong(person / "Music" / name, 50);
    e2e::WriteSong(root / "elsewhere/Delta Song.mid", 50);
    fs::create_directories(person / ".config");
    std::ofstream(person / ".config/user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Music\"\n";

    auto program = desktop.start({"--home", home}, e2e::OrvantaProgram(),
                                 {"HOME=" + person.string(), "XDG_CONFIG_HOME=" + (person / ".config").string()});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    auto click = [&](int x, int y) {
        desktop.click(window->x + x, window->y + y);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    // The menu beside the button, then the picker's sheet over the list.
    auto openPicker = [&] {
        WaitUntilStill(desktop, *window);
        return ClickUntilChanged(desktop, *window, kImportX, kImportY, 10, 130, 290, 80) &&
               ClickUntilChanged(desktop, *window, kThisComputerX, kThisComputerY, 250, 74, 520, 44);
    };

    ASSERT_TRUE(openPicker()) << program.output();
    desktop.type("ga");
    desktop.key("Return");
    EXPECT_TRUE(AppearsWithin(home / "Documents/Gamma.mid", 5)) << "the music folder's Gamma.mid\n" << program.output();

    ASSERT_TRUE(openPicker()) << program.output();
    click(kLocationX, kLocationY);
    click(kClearX, kLocationY);
    desktop.type((root / "elsewhere/Delta Song.mid").string());
    desktop.key("Return");
    EXPECT_TRUE(AppearsWithin(home / "Documents/Delta Song.mid", 5)) << "the typed file\n" << program.output();

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
}

} // namespace
