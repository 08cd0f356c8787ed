// A karaoke song sung on a real X display: the real `orvanta` with a private
// session bus, the song opened from the Files list, started, paused, moved
// and skipped both by real clicks on the top bar and by the desktop's media
// client (playerctl over MPRIS), and the sung (red) part of the lyrics seen
// growing on the screen.

#include "platform/foundation/PropertyList.h"
#include "support/e2e/DesktopMedia.h"
#include "support/e2e/DesktopSession.h"
#include "support/e2e/ProgramFiles.h"
#include "support/foundation/PrivateSessionBus.h"
#include "support/karaoke/KaraokeFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using e2e::DesktopSession;

void WriteFile(const fs::path& path, const smf::Bytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The song after it in the list (sorted by name), for "next": a melody without lyrics.
smf::Bytes SecondSong()
{
    smf::TrackBuilder track;
    track.TrackName(0, "Zebra Song");
    for (int i = 0; i < 32; ++i) track.NoteOn(0, 0, 60 + i % 12, 90).NoteOff(96, 0, 60 + i % 12);
    track.EndOfTrack();
    return smf::FileBuilder(0, 192).Track(track).Build();
}

// The lyrics' sung colour (pure red) in a picture.
size_t RedPixels(const e2e::ScreenImage& image)
{
    size_t red = 0;
    for (uint32_t p : image.pixels) {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        red += r > 200 && g < 60 && b < 60;
    }
    return red;
}

// playerctl's answer, or "" with the reason in the test's output.
std::string Playerctl(std::vector<std::string> args)
{
    const fndtest::ClientResult r = fndtest::Playerctl(std::move(args));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.exitCode == 0 ? r.output : std::string();
}

double Position() { return std::stod("0" + Playerctl({"position"})); }

// The position once `reached` holds for it (or after 3 s).
template <typename Reached>
double AwaitPosition(Reached reached)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    double p = Position();
    while (!reached(p) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        p = Position();
    }
    return p;
}

// The pad's top bar in landscape, in window coordinates: the buttons' row,
// the play and next buttons, and the cue slider, which grows with the window
// and keeps the right margin it has in the bar's 768-point layout.
constexpr int kButtonY = 55, kPlayX = 88, kNextX = 142;
constexpr int kSliderLeft = 298, kSliderRightMargin = 768 - 298 - 191, kSliderY = 63;

TEST(KaraokeOnTheDesktop, ClicksAndTheMediaClientPlayAKaraokeSongThatSingsOnScreen)
{
    fndtest::PrivateSessionBus bus;
    DesktopSession desktop;
    if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
    if (bus.address().empty()) GTEST_SKIP() << bus.error();
    const fs::path root = desktop.folder(), home = root / "home";
    // Opening a song from the list leaves it stopped, so that the desktop starts it.
    e2e::WriteSettings(home, {{"SelectionStartsPlayback", fnd::Value(false)}});
    WriteFile(home / "Documents/Sing Along.kar", karaoke::SingAlongSong().Build());
    WriteFile(home / "Documents/Zebra.mid", SecondSong());

    auto program = desktop.start({"--home", home});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    ASSERT_EQ(e2e::AwaitPlayerctl({"status"}, "Stopped"), "Stopped") << "the program is the desktop's media player";

    // The first row of the Files list opens the song: below the status bar (20),
    // the top bar (70), the list's bar (44) and the section header "S" (28).
    // The list fills once the start-up screen has read Documents: until then a click finds no row.
    bool opened = false;
    for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
        desktop.click(window->x + window->width / 4, window->y + 20 + 70 + 44 + 28 + 20);
        opened = e2e::AwaitPlayerctl({"metadata", "--format", "{{xesam:title}}"}, "Sing Along", 1) == "Sing Along";
    }
    if (!opened) {
        if (auto shot = desktop.screenshot()) shot->writePNG(root / "no-song.png");
        FAIL() << "the Files list opened no song (no-song.png)\n" << program.output();
    }
    const std::string length = Playerctl({"metadata", "--format", "{{mpris:length}}"});
    EXPECT_GT(std::stoll("0" + length), 15'000'000) << "ten bars at 120 BPM, in microseconds";

    // The Lyrics tab: the last segment of the control at the bottom.
    desktop.click(window->x + window->width / 2 + 172, window->y + window->height - 22);

    // The top bar's play button, clicked, starts the song.
    desktop.click(window->x + kPlayX, window->y + kButtonY);
    EXPECT_EQ(e2e::AwaitPlayerctl({"status"}, "Playing"), "Playing");
    // The first line is sung from 2 s on; two pictures a second apart within it and the next.
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    auto lyricsOf = [&](const e2e::ScreenImage& shot) {
        return shot.crop(window->x, window->y + 90, window->width, window->height - 90 - 44);
    };
    const auto first = desktop.screenshot();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto second = desktop.screenshot();
    ASSERT_TRUE(first && second);
    const size_t before = RedPixels(lyricsOf(*first)), after = RedPixels(lyricsOf(*second));
    if (after <= before) {
        first->writePNG(root / "sung-before.png");
        second->writePNG(root / "sung-after.png");
    }
    EXPECT_GT(after, before + 200) << "the sung part of the lyrics grew";

    // Pause and play, by the button and by the media client.
    desktop.click(window->x + kPlayX, window->y + kButtonY);
    EXPECT_EQ(e2e::AwaitPlayerctl({"status"}, "Paused"), "Paused");
    Playerctl({"play"});
    EXPECT_EQ(e2e::AwaitPlayerctl({"status"}, "Playing"), "Playing");
    Playerctl({"pause"});
    EXPECT_EQ(e2e::AwaitPlayerctl({"status"}, "Paused"), "Paused");
    const double paused = Position();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_NEAR(Position(), paused, 0.05) << "a paused song stays where it is";

    // A seek goes to the start of its bar: 5 s is in the third bar, which begins at 4 s.
    Playerctl({"position", "5"});
    EXPECT_NEAR(AwaitPosition([](double p) { return std::fabs(p - 4.0) < 0.1; }), 4.0, 0.1);
    // A click three quarters along the cue slider goes there (the thumb's
    // half width aside).
    const double seconds = std::stoll("0" + length) / 1e6;
    desktop.click(window->x + kSliderLeft + (window->width - kSliderRightMargin - kSliderLeft) * 3 / 4, window->y + kSliderY);
    EXPECT_NEAR(AwaitPosition([&](double p) { return p > seconds / 2; }), seconds * 3 / 4, seconds / 10);

    // Next by the button, previous and next by the media client.
    desktop.click(window->x + kNextX, window->y + kButtonY);
    EXPECT_EQ(e2e::AwaitPlayerctl({"metadata", "--format", "{{xesam:title}}"}, "Zebra Song"), "Zebra Song");
    Playerctl({"previous"});
    EXPECT_EQ(e2e::AwaitPlayerctl({"metadata", "--format", "{{xesam:title}}"}, "Sing Along"), "Sing Along");
    Playerctl({"next"});
    EXPECT_EQ(e2e::AwaitPlayerctl({"metadata", "--format", "{{xesam:title}}"}, "Zebra Song"), "Zebra Song");

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
}

} // namespace
