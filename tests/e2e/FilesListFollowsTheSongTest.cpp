// The real program's Files list while a song plays and another program
// copies a file into Documents, ahead of the song in the list: once the list
// has read it again, the loaded song's row is still the chosen one and the
// top bar's Next plays the song after it. What is loaded is asked over MPRIS.

#include "support/e2e/DesktopMedia.h"
#include "support/e2e/DesktopTest.h"
#include "support/e2e/ProgramLook.h"
#include "support/e2e/ProgramFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Where a row's chosen grey is looked for, and the top bar's Next button (window coordinates).
constexpr int kRowX = 400, kNextX = 146, kNextY = 55;

using FilesListFollowsTheSong = e2e::DesktopTest;

TEST_F(FilesListFollowsTheSong, AFileCopiedInAheadOfTheLoadedSongLeavesItChosenAndNextPlaysTheOneAfter)
{
    for (const fs::path& of : {home, root / "reference"})
        for (const char* name : {"Alpha.mid", "Beta.mid", "Delta.mid"}) e2e::WriteSong(of / "Documents" / name, 400);
    e2e::WriteSong(root / "elsewhere/Bach.mid", 400);
    const auto mainScreen = desktop.headlessPicture({"--home", root / "reference"});
    ASSERT_TRUE(mainScreen);

    auto program = desktop.start({"--home", home});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    // Row r of the B section (after A's one row).
    auto bRowMiddle = [&](int r) { return window->y + e2e::ListRowMiddle(2, 1 + r); };
    desktop.expectShows(*window, *mainScreen);   // the main screen follows the start-up screen
    desktop.click(window->x + 200, bRowMiddle(0));
    ASSERT_TRUE(e2e::LoadedTitleIs("Beta.mid")) << program.output();

    // Another program copies Bach.mid in: it sorts before Beta.mid in B.
    fs::copy_file(root / "elsewhere/Bach.mid", home / "Documents/Bach.mid");
    auto listed = [&](const e2e::ScreenImage& shot) {
        return shot.width > window->x + kRowX && e2e::IsChosenRow(shot.at(window->x + kRowX, bRowMiddle(1)));
    };
    const auto shot = desktop.waitForScreen(listed, 30);
    ASSERT_TRUE(listed(shot)) << "Beta.mid, now the second row of B, is the chosen one\n" << program.output();
    EXPECT_FALSE(e2e::IsChosenRow(shot.at(window->x + kRowX, bRowMiddle(0)))) << "Bach.mid, in Beta's old place, is not";
    EXPECT_TRUE(e2e::LoadedTitleIs("Beta.mid", 1));

    desktop.click(window->x + kNextX, window->y + kNextY);
    EXPECT_TRUE(e2e::LoadedTitleIs("Delta.mid")) << program.output();

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
}

} // namespace
