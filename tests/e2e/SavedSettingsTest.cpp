// The real `orvanta` on a private X display keeps what the user sets: a
// setting clicked in the Settings screen is in the preferences file a second
// later, so that it survives the program being killed, and the player's own
// options (the lyrics display type) are saved when the program ends.

#include "support/e2e/DesktopSession.h"
#include "support/e2e/ProgramFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using e2e::DesktopSession;
using e2e::ScreenImage;

// The pad in landscape, in window coordinates: the Settings button of the
// bottom bar, the Settings sheet (its rows 44 points apart from the first).
constexpr int kSettingsButtonX = 975, kSettingsButtonY = 746;
constexpr int kSheetLeft = 242, kSheetTop = 74, kSheetWidth = 540, kSheetHeight = 620;
constexpr int kRowX = 400, kFirstRowY = 178, kFirstListRowY = 175;
constexpr int kLyricsDisplayTypeRowY = 498;


class SavedSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
        home = fs::path(desktop.folder()) / "home";
    }

    ScreenImage sheet() { return desktop.screenshot()->crop(window.x + kSheetLeft, window.y + kSheetTop, kSheetWidth, kSheetHeight); }

    // Clicks once the sheet is still and waits until it shows something else
    // and holds still again (a push has slid in); whether it changed.
    bool clickInSheet(int x, int y)
    {
        const int left = window.x + kSheetLeft, top = window.y + kSheetTop;
        const ScreenImage before = desktop.waitForRest(left, top, kSheetWidth, kSheetHeight);
        desktop.click(window.x + x, window.y + y);
        if (e2e::CountDifferentPixels(desktop.waitForChange(before, left, top, 20), before) <= 20) return false;
        desktop.waitForRest(left, top, kSheetWidth, kSheetHeight);
        return true;
    }

    // The sheet's light bar over the top bar's grey.
    bool settingsShown()
    {
        const auto shot = desktop.screenshot();
        return shot && (shot->at(window.x + kSheetLeft + 10, window.y + kSheetTop + 10) & 0xFF) > 0xF0;
    }

    // Starts the program and opens its Settings sheet once the main screen,
    // drawn headless from a home with the same settings, has followed the start-up screen.
    ::testing::AssertionResult startAndOpenSettings()
    {
        const fs::path reference = fs::path(desktop.folder()) / ("reference" + std::to_string(++starts));
        fs::create_directories(e2e::SettingsFile(reference).parent_path());
        if (fs::exists(e2e::SettingsFile(home))) fs::copy_file(e2e::SettingsFile(home), e2e::SettingsFile(reference));
        const auto mainScreen = desktop.headlessPicture({"--home", reference});
        if (!mainScreen) return ::testing::AssertionFailure() << "no headless picture";
        program = desktop.start({"--home", home});
        const auto shown = desktop.waitForWindow("Orvanta");
        if (!shown) return ::testing::AssertionFailure() << "no window\n" << program.output();
        window = *shown;
        desktop.expectShows(window, *mainScreen);
        if (clickInSheet(kSettingsButtonX, kSettingsButtonY) && settingsShown()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the Settings sheet did not open\n" << program.output();
    }

    int64_t saved(const std::string& key)
    {
        const auto settings = e2e::ReadSettings(home);
        return settings && settings->count(key) ? settings->at(key).toInteger(-1) : -1;
    }

    DesktopSession desktop;
    fs::path home;
    e2e::ProgramRun program;
    e2e::WindowGeometry window;
    int starts = 0;
};

TEST_F(SavedSettingsTest, ASettingClickedInTheSettingsScreenSurvivesTheProgramBeingKilled)
{
    ASSERT_TRUE(startAndOpenSettings());
    const auto displayRow = [&] { return desktop.screenshot()->crop(window.x + kSheetLeft, window.y + kFirstRowY - 20, kSheetWidth, 40); };
    const ScreenImage sequenceFirst = displayRow();
    ASSERT_TRUE(clickInSheet(kRowX, kFirstRowY)) << "Display";
    ASSERT_TRUE(clickInSheet(kRowX, kFirstListRowY)) << "File Name";
    // Written half a second after the click, while the program runs: then it is killed.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (saved("FileDisplayType") != 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    program.signal(SIGKILL);
    ASSERT_TRUE(program.waitForExit());
    EXPECT_EQ(saved("FileDisplayType"), 0) << "written before the program was killed";

    // Started again, the program shows the setting as it was left.
    ASSERT_TRUE(startAndOpenSettings());
    EXPECT_GT(e2e::CountDifferentPixels(displayRow(), sequenceFirst), 100u) << "the Display row no longer reads \"Sequence - File Name\"";
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
    EXPECT_EQ(saved("FileDisplayType"), 0);
}

TEST_F(SavedSettingsTest, ThePlayersOwnOptionsAreSavedWhenTheProgramEnds)
{
    ASSERT_TRUE(startAndOpenSettings());
    ASSERT_TRUE(clickInSheet(kRowX, kLyricsDisplayTypeRowY)) << "Lyrics Display Type";
    ASSERT_TRUE(clickInSheet(kRowX, kFirstRowY)) << "One Line";
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
    EXPECT_EQ(saved("KaraokeDisplayType"), 0) << "One Line";
}

} // namespace
