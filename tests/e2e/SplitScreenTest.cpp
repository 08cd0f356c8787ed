// The pad's split screen in the real program, whose desktop keyboard takes no
// room on the screen: whatever asks for typing (the search, a question with
// a field) leaves the list below the player, its field in sight.

#include "support/e2e/DesktopSession.h"
#include "support/e2e/ProgramFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Where the pad in landscape keeps what the test presses, in window coordinates.
constexpr int kTabsY = 746, kFilesTabX = 340, kLyricsTabX = 669;
// The Files list's bar once it stands below the player.
constexpr int kLowerBarY = 426, kSearchX = 926, kEditX = 993, kNewFolderX = 892;

TEST(SplitScreen, TheSearchAndAQuestionWithAFieldLeaveTheListBelowThePlayer)
{
    e2e::DesktopSession desktop;
    if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
    const fs::path home = fs::path(desktop.folder()) / "home";
    e2e::WriteSettings(home, {{"SplitScreenMode", fnd::Value(true)}});
    e2e::WriteSong(home / "Documents/Alpha.mid", 50);
    e2e::WriteSong(home / "Documents/Beta.mid", 50);
    const auto first = desktop.headlessPicture({"--home", home.string()});
    ASSERT_TRUE(first);
    auto program = desktop.start({"--home", home.string()});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    desktop.expectShows(*window, *first);   // the main screen is up and takes clicks
    auto at = [&](const e2e::ScreenImage& shot, int x, int y) { return shot.at(window->x + x, window->y + y); };
    auto click = [&](int x, int y) { desktop.click(window->x + x, window->y + y); };
    // The lyrics (black, with no song) fill the upper half; the list's bar stands below them.
    auto playerAbove = [&](const e2e::ScreenImage& shot) { return at(shot, 100, 250) == 0 && at(shot, 900, 150) == 0; };
    auto barBelow = [&](const e2e::ScreenImage& shot, int grey) { return e2e::IsGrey(at(shot, 300, kLowerBarY + 14), grey, 8); };

    click(kLyricsTabX, kTabsY);
    click(kFilesTabX, kTabsY);
    const auto split = desktop.waitForScreen([&](const e2e::ScreenImage& shot) { return playerAbove(shot) && barBelow(shot, 200); });
    ASSERT_TRUE(playerAbove(split) && barBelow(split, 200)) << "the Files list below the player";

    click(kSearchX, kLowerBarY);
    auto searchField = [&](const e2e::ScreenImage& shot) { return at(shot, 300, kLowerBarY + 44) == 0xFFFFFF; };
    const auto searching = desktop.waitForScreen([&](const e2e::ScreenImage& shot) { return searchField(shot) && barBelow(shot, 200); });
    EXPECT_TRUE(searchField(searching) && barBelow(searching, 200)) << "the search field shows under the list's bar";
    EXPECT_TRUE(playerAbove(searching)) << "the player stays above the list";
    desktop.key("Escape");

    click(kEditX, kLowerBarY);
    auto editing = [&](const e2e::ScreenImage& shot) {   // "Done" in the editing blue
        for (int x = kEditX - 30; x < kEditX + 20; ++x)
            for (int y = kLowerBarY - 8; y < kLowerBarY + 8; ++y)
                if (const uint32_t p = at(shot, x, y); (p & 0xFF) > 0xC0 && (p >> 16) < 0x60) return true;
        return false;
    };
    ASSERT_TRUE(editing(desktop.waitForScreen(editing))) << "Edit pressed";
    click(kNewFolderX, kLowerBarY);
    // The question's field in the middle of the window, white over the dimmed screen.
    auto questionField = [&](const e2e::ScreenImage& shot) { return at(shot, window->width / 2, 389) == 0xFFFFFF; };
    const auto asking = desktop.waitForScreen(questionField);
    EXPECT_TRUE(questionField(asking)) << "the question shows";
    EXPECT_TRUE(playerAbove(asking)) << "the player stays above the list";
    EXPECT_TRUE(barBelow(asking, 120)) << "the list's bar stays below the player, dimmed behind the question";
    desktop.key("Escape");

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
}

} // namespace
