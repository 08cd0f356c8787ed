// The Files tab of the real `orvanta` on a private X display with a session
// bus of its own: a song given on the command line comes up loaded and chosen
// in the list, and a row clicked with the mouse loads its song. What is
// loaded is asked of the program as the desktop asks it, over MPRIS.

#include "support/e2e/DesktopMedia.h"
#include "support/e2e/DesktopTest.h"
#include "support/e2e/ProgramLook.h"
#include "support/e2e/ProgramFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <csignal>
#include <filesystem>

namespace {

using FilesTab = e2e::DesktopTest;

TEST_F(FilesTab, ASongOfTheCommandLineComesUpLoadedAndAClickedRowLoads)
{
    e2e::WriteSong(home / "Documents/Alpha.mid", 400);
    e2e::WriteSong(home / "Documents/Beta.mid", 400);
    e2e::WriteSong(root / "music/Given.mid", 400);

    auto program = desktop.start({"--home", home, root / "music/Given.mid"});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    EXPECT_TRUE(e2e::LoadedTitleIs("Given.mid")) << program.output();

    // One row in each section: A (Alpha), B (Beta), G (Given).
    auto rowMiddle = [&](int section) { return window->y + e2e::ListRowMiddle(section + 1, section); };
    // Whether the row of the section is the chosen one, and the other's not.
    auto chosen = [&](int section, int other) {
        return [=](const e2e::ScreenImage& shot) {
            return shot.width > window->x + 400 && e2e::IsChosenRow(shot.at(window->x + 400, rowMiddle(section))) &&
                   !e2e::IsChosenRow(shot.at(window->x + 400, rowMiddle(other)));
        };
    };
    EXPECT_TRUE(chosen(2, 1)(desktop.waitForScreen(chosen(2, 1)))) << "the given song is the chosen row";

    desktop.click(window->x + 200, rowMiddle(1));
    EXPECT_TRUE(e2e::LoadedTitleIs("Beta.mid")) << program.output();
    EXPECT_TRUE(chosen(1, 2)(desktop.waitForScreen(chosen(1, 2)))) << "the clicked row is the chosen one, the given song's no longer";

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
}

} // namespace
