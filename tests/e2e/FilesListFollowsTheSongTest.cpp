// The real program's Files list while a song plays and another program
// copies a file into Documents, ahead of the song in the list: once the list
// has read it again, the loaded song's row is still the chosen one and the
// top bar's Next plays the song after it. What is loaded is asked over MPRIS.

#include "support/e2e/DesktopMedia.h"
#include "support/e2e/DesktopSession.h"
#include "support/e2e/ProgramFiles.h"
#include "support/foundation/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The pad's list in landscape, in window coordinates: below the 20-point
// status bar, the 70-point top bar and the 44-point navigation bar, each
// section a 28-point header and 40-point rows.
constexpr int kListTop = 20 + 70 + 44, kHeader = 28, kRow = 40, kRowX = 400;
// The top bar's Next button.
constexpr int kNextX = 146, kNextY = 55;

bool IsChosen(uint32_t pixel) { return e2e::IsGrey(pixel, 217, 6); }

TEST(FilesListFollowsTheSong, AFileCopiedInAheadOfTheLoadedSongLeavesItChosenAndNextPlaysTheOneAfter)
{
    e2e::DesktopSession desktop;
    if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
    fndtest::PrivateSessionBus bus;
    if (bus.address().empty()) GTEST_SKIP() << bus.error();
    const fs::path root = desktop.folder(), home = root / "home";
    e2e::WriteSong(home / "Documents/Alpha.mid", 400);
    e2e::WriteSong(home / "Documents/Beta.mid", 400);
    e2e::WriteSong(home / "Documents/Delta.mid", 400);
    e2e::WriteSong(root / "elsewhere/Bach.mid", 400);

    auto program = desktop.start({"--home", home});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    // Row r of the B section (after A's one row).
    auto bRowMiddle = [&](int r) { return window->y + kListTop + (kHeader + kRow) + kHeader + r * kRow + kRow / 2; };
    std::this_thread::sleep_for(std::chrono::seconds(1));   // the main screen follows the start-up screen
    desktop.click(window->x + 200, bRowMiddle(0));
    ASSERT_TRUE(e2e::LoadedTitleIs("Beta.mid")) << program.output();

    // Another program copies Bach.mid in: it sorts before Beta.mid in B.
    fs::copy_file(root / "elsewhere/Bach.mid", home / "Documents/Bach.mid");
    bool listed = false;
    for (int i = 0; i < 120 && !listed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto shot = desktop.screenshot();
        listed = shot && IsChosen(shot->at(window->x + kRowX, bRowMiddle(1)));
    }
    ASSERT_TRUE(listed) << "Beta.mid, now the second row of B, is the chosen one\n" << program.output();
    const auto shot = desktop.screenshot();
    ASSERT_TRUE(shot);
    EXPECT_FALSE(IsChosen(shot->at(window->x + kRowX, bRowMiddle(0)))) << "Bach.mid, in Beta's old place, is not";
    EXPECT_TRUE(e2e::LoadedTitleIs("Beta.mid", 1));

    desktop.click(window->x + kNextX, window->y + kNextY);
    EXPECT_TRUE(e2e::LoadedTitleIs("Delta.mid")) << program.output();

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(5), 0) << program.output();
}

} // namespace
