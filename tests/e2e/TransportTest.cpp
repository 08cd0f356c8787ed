// The real program's top bar on a private X display: a song chosen in the
// Files list waits (the bar's Auto/Wait clicked to "Wait"), a real click on
// the play button starts it and another pauses it, as the button's picture
// (the engine's state) shows.

#include "support/e2e/DesktopSession.h"
#include "support/e2e/ProgramLook.h"
#include "support/e2e/ProgramFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using e2e::DesktopSession;

// Where the pad's top bar (the program's default device, landscape) keeps
// its controls, in window coordinates: the play button, the Auto/Wait button.
constexpr int kPlayX = 88, kPlayY = 55, kFlowX = 204, kFlowY = 55;

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
    }

    void click(const e2e::WindowGeometry& w, int x, int y) { desktop.click(w.x + x, w.y + y); }

    DesktopSession desktop;
};

TEST_F(TransportTest, TheRealPlayButtonStartsAndPausesTheChosenSong)
{
    const fs::path home = fs::path(desktop.folder()) / "home", reference = fs::path(desktop.folder()) / "reference-home";
    for (const fs::path& of : {home, reference}) e2e::WriteSong(of / "Documents/Clicked.mid", 200, "Clicked Song", 480);
    const auto mainScreen = desktop.headlessPicture({"--home", reference});
    ASSERT_TRUE(mainScreen);
    auto program = desktop.start({"--home", home});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    const int playLeft = window->x + kPlayX - 27, playTop = window->y + kPlayY - 27;
    // The main screen follows the start-up screen, its play button disabled.
    desktop.expectShows(*window, *mainScreen);
    const auto disabled = desktop.screenshot()->crop(playLeft, playTop, 54, 54);

    // Auto turns into Wait: choosing the song will not start it.
    const auto before = desktop.screenshot()->crop(window->x + kFlowX - 25, window->y + kFlowY - 15, 50, 30);
    click(*window, kFlowX, kFlowY);
    const auto after = desktop.waitForChange(before, window->x + kFlowX - 25, window->y + kFlowY - 15, 20);
    EXPECT_GT(e2e::CountDifferentPixels(before, after), 20u) << "the button reads Wait";

    // The song's row, the first of the Files list: a chosen song turns the play button on.
    click(*window, 200, e2e::ListRowMiddle(1, 0));
    ASSERT_GT(e2e::CountDifferentPixels(desktop.waitForChange(disabled, playLeft, playTop, 20), disabled), 20u)
        << "a song opens from the Files list\n" << program.output();

    const auto stopped = desktop.screenshot()->crop(playLeft, playTop, 54, 54);
    click(*window, kPlayX, kPlayY);
    const auto playing = desktop.waitForChange(stopped, playLeft, playTop, 20);
    EXPECT_GT(e2e::CountDifferentPixels(stopped, playing), 20u) << "playing: the play image turned into pause";
    click(*window, kPlayX, kPlayY);
    const auto paused = desktop.waitForPicture(stopped, playLeft, playTop, 5);
    EXPECT_LE(e2e::CountDifferentPixels(stopped, paused), 5u) << "paused: back to the play image";

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
}

} // namespace
