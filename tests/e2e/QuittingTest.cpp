// Ending the real program while a song plays, on a private X display with a
// window manager or without: its window leaves the screen at once, before
// the program lets its audio device go, however long the device takes to close.

#include "support/e2e/DesktopMedia.h"
#include "support/e2e/DesktopTest.h"
#include "support/e2e/ProgramFiles.h"

#include <gtest/gtest.h>

namespace {

class QuittingTest : public e2e::DesktopTest {};

TEST_F(QuittingTest, CtrlQWhileASongPlaysTakesTheWindowAwayBeforeTheAudioDeviceCloses)
{
    const auto song = root / "music/Long.mid";
    e2e::WriteSong(song, 2000);
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
        if (managed && !desktop.startWindowManager()) GTEST_SKIP() << desktop.whyNotReady();
        // SDL's file output, which waits this long between its blocks: closing it
        // waits out the block under way, as a sound server draining may.
        auto program = desktop.start({"--home", home / (managed ? "managed" : "plain"), song}, e2e::OrvantaProgram(),
                                     {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (root / "audio.raw").string(),
                                      "SDL_DISKAUDIODELAY=600000"});
        const auto window = desktop.waitForWindow("Orvanta");
        ASSERT_TRUE(window) << program.output();
        ASSERT_EQ(e2e::AwaitPlayerctl({"status"}, "Playing"), "Playing") << program.output();

        desktop.key("ctrl+q");
        EXPECT_TRUE(desktop.waitForWindowToGo(*window)) << program.output();
        EXPECT_TRUE(program.isRunning()) << "the device still closing\n" << program.output();
    }
}

} // namespace
