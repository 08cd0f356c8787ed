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
    for (const fs::path& of : {home, root / "reference"}) {
        e2e::WriteSettings(of, {{"SelectionStartsPlayback", fnd::Value(false)}});
        WriteFile(of / "Documents/Sing Along.kar", karaoke::SingAlongSong().Build());
        WriteFile(of / "Documents/Zebra.mid", SecondSong());
    }
    const auto mainScreen = desktop.headlessPicture({"--home", root / "reference"});
    ASSERT_TRUE(mainScreen);

    auto program = desktop.start({"--home", home});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    ASSERT_EQ(e2e::AwaitPlayerctl({"status"}, "Stopped"), "Stopped") << "the program is the desktop's media player";

    // The first row of the Files list opens the song, once the main screen with
    // the list has followed the start-up screen: below the status bar (20), the
    // top bar (70), the list's bar (44) and the section header "S" (28).
    desktop.expectShows(*window, *mainScreen);
    desktop.click(window->x + window->width / 4, window->y + 20 + 70 + 44 + 28 + 20);
    ASSERT_TRUE(e2e::LoadedTitleIs("Sing Along")) << "the Files list opens the song\n" << program.output();
    const std::string length = Playerctl({"metadata", "--format", "{{mpris:length}}"});
    EXPECT_GT(std::stoll("0" + length), 15'000'000) << "ten bars at 120 BPM, in microseconds";

    // The Lyrics tab: the last segment of the control at the bottom.
    desktop.click(window->x + window->width / 2 + 172, window->y + window->height - 22);

    // The top bar's play button, clicked, starts the song.
    desktop.click(window->x + kPlayX, window->y + kButtonY);
    EXPECT_EQ(e2e::AwaitPlayerctl({"status"}, "Playing"), "Playing");
    // The first line is sung from 2 s on, a syllable a beat: its sung part shows, then grows.
    const int lyricsTop = window->y + 90, lyricsHeight = window->height - 90 - 44;
    auto sung = [&](const e2e::ScreenImage& shot) { return RedPixels(shot.crop(window->x, lyricsTop, window->width, lyricsHeight)); };
    const auto first = desktop.waitForScreen([&](const e2e::ScreenImage& shot) { return sung(shot) > 0; });
    const size_t before = sung(first);
    const auto second = desktop.waitForScreen([&](const e2e::ScreenImage& shot) { return sung(shot) > before + 200; });
    const size_t after = sung(second);
    if (before == 0 || after <= before + 200) {
        first.writePNG(root / "sung-before.png");
        second.writePNG(root / "sung-after.png");
    }
    EXPECT_GT(before, 0u) << "the first line is sung";
    EXPECT_GT(after, before + 200) << "the sung part of the lyrics grew";

    // Pause and play, by the button and by the media client.
    desktop.click(window->x + kPlayX, window->y + kButtonY);
    EXPECT_EQ(e2e::AwaitPlayerctl({"status"}, "Paused"), "Paused");
    Playerctl({"play"});
    EXPECT_EQ(e2e::AwaitPlayerctl({"status"}, "Playing"), "Playing");
    Playerctl({"pause"});
    EXPECT_EQ(e2e::AwaitPlayerctl({"status"}, "Paused"), "Paused");
    const double paused = Position();
    // A song that went on playing would go on singing: its lyrics come to rest only once it holds still.
    desktop.waitForRest(window->x, lyricsTop, window->width, lyricsHeight);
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
