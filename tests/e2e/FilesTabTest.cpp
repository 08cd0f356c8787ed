// The Files tab of the real `orvanta` on a private X display with a session
// bus of its own: a song given on the command line comes up loaded and chosen
// in the list, and a row clicked with the mouse loads its song. What is
// loaded is asked of the program as the desktop asks it, over MPRIS.

#include "support/e2e/DesktopMedia.h"
#include "support/e2e/DesktopTest.h"
#include "support/e2e/ProgramLook.h"
#include "support/e2e/ProgramFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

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
    const auto shown = desktop.waitForPicture(*desktop.screenshot(), 0, 0, 0, 0.5);
    ASSERT_GT(shown.width, window->x + 400);
    EXPECT_TRUE(e2e::IsChosenRow(shown.at(window->x + 400, rowMiddle(2)))) << "the given song is the chosen row";

    desktop.click(window->x + 200, rowMiddle(1));
    EXPECT_TRUE(e2e::LoadedTitleIs("Beta.mid")) << program.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto after = desktop.screenshot();
    ASSERT_TRUE(after);
    EXPECT_TRUE(e2e::IsChosenRow(after->at(window->x + 400, rowMiddle(1))));
    EXPECT_FALSE(e2e::IsChosenRow(after->at(window->x + 400, rowMiddle(2))));

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
}

} // namespace
