// The Files tab of the real `orvanta` on a private X display with a session
// bus of its own: a song given on the command line comes up loaded and chosen
// in the list, and a row clicked with the mouse loads its song. What is
// loaded is asked of the program as the desktop asks it, over MPRIS.

#include "support/e2e/DesktopMedia.h"
#include "support/e2e/DesktopSession.h"
#include "support/e2e/ProgramFiles.h"
#include "support/foundation/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The grey of a chosen row.
bool IsSelected(uint32_t pixel) { return e2e::IsGrey(pixel, 217, 6); }

TEST(FilesTab, ASongOfTheCommandLineComesUpLoadedAndAClickedRowLoads)
{
    e2e::DesktopSession desktop;
    if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
    fndtest::PrivateSessionBus bus;
    if (bus.address().empty()) GTEST_SKIP() << bus.error();
    const fs::path root = desktop.folder(), home = root / "home";
    e2e::WriteSong(home / "Documents/Alpha.mid", 400);
    e2e::WriteSong(home / "Documents/Beta.mid", 400);
    e2e::WriteSong(root / "music/Given.mid", 400);

    auto program = desktop.start({"--home", home, root / "music/Given.mid"});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    EXPECT_TRUE(e2e::LoadedTitleIs("Given.mid")) << program.output();

    // The iPad's list in landscape: 20 points of status bar, the 70-point top
    // bar and the 44-point navigation bar, then per section a 28-point header
    // and 40-point rows: A (Alpha), B (Beta), G (Given).
    constexpr int kListTop = 20 + 70 + 44, kHeader = 28, kRow = 40;
    auto rowMiddle = [&](int section) { return window->y + kListTop + section * (kHeader + kRow) + kHeader + kRow / 2; };
    const auto shown = desktop.waitForPicture(*desktop.screenshot(), 0, 0, 0, 0.5);
    ASSERT_GT(shown.width, window->x + 400);
    EXPECT_TRUE(IsSelected(shown.at(window->x + 400, rowMiddle(2)))) << "the given song is the chosen row";

    desktop.click(window->x + 200, rowMiddle(1));
    EXPECT_TRUE(e2e::LoadedTitleIs("Beta.mid")) << program.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto after = desktop.screenshot();
    ASSERT_TRUE(after);
    EXPECT_TRUE(IsSelected(after->at(window->x + 400, rowMiddle(1))));
    EXPECT_FALSE(IsSelected(after->at(window->x + 400, rowMiddle(2))));

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(5), 0) << program.output();
}

} // namespace
