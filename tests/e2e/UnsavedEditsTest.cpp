// The real program on a private X display with a song edited in its mixer:
// on the way to the Files list it asks "Save edits?" and the song clicked
// behind the question loads after the answer; closing its window or Ctrl+Q
// asks too, with Cancel, which keeps it running, and Yes, which saves and
// ends it. Ended without a question (a signal, its window destroyed, the
// display lost), with a window manager or without, it saves the edits with
// "Always" and leaves nothing behind.
// What is loaded is asked over MPRIS, as the desktop asks it.

#include "support/e2e/DesktopMedia.h"
#include "support/e2e/DesktopTest.h"
#include "support/e2e/ProgramLook.h"
#include "support/e2e/ProgramFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Where the pad in landscape (the default device) keeps what the tests
// click, in window coordinates: the Files rows (sections A and B, one song
// each), the tabs, a volume fader of the mixer, and the buttons of the
// questions centred on the window.
constexpr int kRowX = 200, kAlphaY = e2e::ListRowMiddle(1, 0), kBetaY = e2e::ListRowMiddle(2, 1);
constexpr int kTabY = 746, kFilesTabX = 323, kMixerTabX = 554;
constexpr int kFaderX = 187, kFaderLowY = 450, kFaderHighY = 350;
constexpr int kStackedX = 512, kStackedNoY = 380, kStackedYesY = 424, kStackedCancelY = 468;   // one below the other
// A spot of the top bar's grey, dimmed while a question shows (40% black over it).
constexpr int kBarX = 400, kBarY = 10, kBarGrey = 200, kDimmedGrey = 120;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class UnsavedEditsTest : public e2e::DesktopTest {
protected:
    // Two songs and "Save Edited File" (0 Never, 1 Always, 2 Ask First), then the program.
    void start(int whenToSave)
    {
        e2e::WriteSong(home / "Documents/Alpha.mid", 400);
        e2e::WriteSong(home / "Documents/Beta.mid", 400);
        e2e::WriteSettings(home, {{"WhenToSaveEditFile", fnd::Value(int64_t{whenToSave})}});
        program = desktop.start({"--home", home});
        window = desktop.waitForWindow("Orvanta");
        ASSERT_TRUE(window) << program.output();
        ASSERT_TRUE(waitForBar(false)) << "the main screen shows\n" << program.output();
    }
    void click(int x, int y) { desktop.click(window->x + x, window->y + y); }
    // Alpha chosen and played, then a fader of the mixer moved: the song is edited.
    void editAlpha()
    {
        click(kRowX, kAlphaY);
        ASSERT_TRUE(e2e::LoadedTitleIs("Alpha.mid")) << program.output();
        const auto list = desktop.screenshot()->crop(window->x, window->y, window->width, window->height);
        click(kMixerTabX, kTabY);
        desktop.waitForChange(list, window->x, window->y, list.pixels.size() / 10);   // the mixer shows
        const int faderLeft = window->x + kFaderX - 20, faderTop = window->y + kFaderHighY - 40;
        const auto fader = desktop.waitForRest(faderLeft, faderTop, 40, kFaderLowY - kFaderHighY + 80);
        desktop.drag(window->x + kFaderX, window->y + kFaderLowY, window->x + kFaderX, window->y + kFaderHighY);
        ASSERT_GT(e2e::CountDifferentPixels(desktop.waitForChange(fader, faderLeft, faderTop, 20), fader), 20u) << "the fader moved";
    }
    // Whether the top bar shows dimmed (a question is up) or not, waiting for it as long as a busy machine needs.
    bool waitForBar(bool dimmed)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        do {
            if (auto shot = desktop.screenshot()) {
                if (e2e::IsGrey(shot->at(window->x + kBarX, window->y + kBarY), dimmed ? kDimmedGrey : kBarGrey, 12)) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    e2e::ProgramRun program;
    std::optional<e2e::WindowGeometry> window;
};

TEST_F(UnsavedEditsTest, TheSongClickedBehindTheQuestionOnTheWayToTheListLoadsAfterTheAnswer)
{
    start(2);
    editAlpha();
    click(kFilesTabX, kTabY);
    ASSERT_TRUE(waitForBar(true)) << "\"Save edits?\" asks\n" << program.output();
    click(kRowX, kBetaY);
    // No, held down, shows its highlight once the program has handled the click on Beta before it.
    const int noLeft = window->x + kStackedX - 100, noTop = window->y + kStackedNoY - 15;
    const auto no = desktop.waitForRest(noLeft, noTop, 200, 30);
    desktop.press(window->x + kStackedX, window->y + kStackedNoY);
    ASSERT_GT(e2e::CountDifferentPixels(desktop.waitForChange(no, noLeft, noTop, 20), no), 20u) << "No is pressed";
    EXPECT_TRUE(e2e::LoadedTitleIs("Alpha.mid", 1)) << "nothing loads under the question";
    desktop.release();
    EXPECT_TRUE(e2e::LoadedTitleIs("Beta.mid")) << program.output();
    EXPECT_TRUE(waitForBar(false));

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
}

TEST_F(UnsavedEditsTest, ClosingTheWindowAsksCancelOrEscapeKeepsTheProgramAndYesSavesAndEndsIt)
{
    start(2);
    const std::string before = Bytes(home / "Documents/Alpha.mid");
    editAlpha();
    ASSERT_TRUE(desktop.closeWindow(*window));
    ASSERT_TRUE(waitForBar(true)) << "\"Save edits?\" asks\n" << program.output();
    click(kStackedX, kStackedCancelY);
    EXPECT_TRUE(waitForBar(false));
    EXPECT_TRUE(e2e::LoadedTitleIs("Alpha.mid", 1));

    // A program that the answer had ended would ask nothing more: its window leaves the screen as it ends.
    desktop.key("ctrl+q");
    ASSERT_TRUE(waitForBar(true)) << "Cancel keeps the program, and Ctrl+Q asks as well\n" << program.output();
    desktop.key("Escape");
    EXPECT_TRUE(waitForBar(false)) << "Escape is the question's Cancel";

    desktop.key("ctrl+q");
    ASSERT_TRUE(waitForBar(true)) << "Escape keeps the program\n" << program.output();
    click(kStackedX, kStackedYesY);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
    EXPECT_TRUE(Bytes(home / "Documents/Alpha.mid") != before) << "the edit was saved";
}

// Ended without a question, by a signal (a kill, Ctrl+C, a logout; one that
// comes while the program waits in an X call for a display that stopped
// answering) or with its window gone under it (destroyed, or the display's
// connection lost), the program saves the song's edits under "Always" as it
// ends: a whole song where the old one was, the settings saved, no temporary
// file or socket left. So it does under a window manager, whose frame and
// state the destroyed window takes with it.
class EndedWithoutAQuestionTest : public UnsavedEditsTest {
protected:
    struct Ending {
        const char* name;
        std::function<void()> end;
    };
    std::vector<Ending> endings()
    {
        return {
            {"SIGTERM", [&] { program.signal(SIGTERM); }},
            {"SIGINT", [&] { program.signal(SIGINT); }},
            {"SIGHUP", [&] { program.signal(SIGHUP); }},
            {"SIGTERM while its display does not answer",
             [&] {
                 desktop.stopAnswering();
                 ASSERT_TRUE(program.waitUntilWaitingInPoll()) << "waiting in an X call";
                 program.signal(SIGTERM);
             }},
            {"its window destroyed", [&] { destroyWindow(); }},
            {"its display lost", [&] { ASSERT_TRUE(desktop.run({"xdotool", "windowkill", window->id}).has_value()); }},
        };
    }
    void destroyWindow() { ASSERT_TRUE(desktop.run({"xdotool", "windowclose", window->id}).has_value()); }
    void expectEachSaves(const std::vector<Ending>& endings)
    {
        const fs::path settings = e2e::SettingsFile(home), song = home / "Documents/Alpha.mid";
        for (const Ending& ending : endings) {
            SCOPED_TRACE(ending.name);
            start(1);
            const std::string before = Bytes(song);
            editAlpha();
            fs::remove(settings);
            ending.end();
            // How soon is ProgramTest's: a hang shows here as no end at all.
            EXPECT_EQ(program.waitForExit(), 0) << program.output();
            desktop.answerAgain();
            const std::string after = Bytes(song);
            EXPECT_TRUE(after != before) << "the edit was saved";
            const std::string endOfTrack("\xFF\x2F\x00", 3);
            EXPECT_TRUE(after.size() > 3 && after.compare(after.size() - 3, 3, endOfTrack) == 0) << "a whole song";
            std::vector<std::string> documents;
            for (const auto& entry : fs::directory_iterator(home / "Documents")) documents.push_back(entry.path().filename());
            std::sort(documents.begin(), documents.end());
            EXPECT_EQ(documents, (std::vector<std::string>{"Alpha.mid", "Beta.mid"})) << "nothing half-written is left";
            EXPECT_TRUE(fs::exists(settings)) << "the settings were saved";
            EXPECT_FALSE(fs::exists(home / "tmp/orvanta.socket"));
            if (HasFatalFailure()) return;
        }
    }
};

TEST_F(EndedWithoutAQuestionTest, ItSavesTheEditsWithAlwaysAndLeavesNothingBehind) { expectEachSaves(endings()); }

// The window destroyed under openbox takes its _NET_WM_STATE with it, whose
// deletion SDL once read as the window shown again: the program then hid it
// and waited for ever for a display's word on a window that was gone, often
// enough to show in a few rounds.
TEST_F(EndedWithoutAQuestionTest, UnderAWindowManagerItSavesTheEditsWithAlwaysAndLeavesNothingBehind)
{
    if (!desktop.startWindowManager()) GTEST_SKIP() << desktop.whyNotReady();
    auto all = endings();
    for (int i = 0; i < 3; ++i) all.push_back({"its window destroyed again", [&] { destroyWindow(); }});
    expectEachSaves(all);
}

} // namespace
