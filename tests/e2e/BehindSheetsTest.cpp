// What the pad's sheets (Settings, Help) leave in sight of the player in the
// real program: the lyrics and the mixer beside them, dimmed as the rest of
// the window is, the lyrics still singing while the song plays.

#include "support/e2e/DesktopSession.h"
#include "support/e2e/ProgramLook.h"
#include "support/karaoke/KaraokeFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Where the pad in landscape keeps what the test presses, in window coordinates.
constexpr int kTabsY = 746, kMixerTabX = 554, kLyricsTabX = 669, kHelpX = 33, kSettingsX = 974;
// The sheet: 540 x 620 in the middle of the window, its Done button at the
// right of its bar, and a point of its white rows (or page) clear of any text.
constexpr int kSheetLeft = 242, kSheetRight = 782, kDoneX = 742, kDoneY = 96, kSheetWhiteX = 247, kSheetWhiteY = 330;
// The lyrics' (and the mixer's) area, of which the test looks at the parts
// beside the sheet.
constexpr int kAreaLeft = 4, kAreaRight = 1020, kAreaTop = 94, kAreaBottom = 644;

// The lyrics' sung and still-to-sing colours, and a mixer fader's.
constexpr uint32_t kSung = 0xFF0000, kToSing = 0xFFCC00, kFader = 0x9D0214;

// A colour under the sheets' dimming (black at 40 %).
constexpr uint32_t Dimmed(uint32_t rgb)
{
    auto part = [rgb](int shift) { return (rgb >> shift & 0xFF) * 6 / 10 << shift; };
    return part(16) | part(8) | part(0);
}

bool Near(uint32_t pixel, uint32_t rgb, int tolerance = 6)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int(pixel >> shift & 0xFF) - int(rgb >> shift & 0xFF)) > tolerance) return false;
    return true;
}

// A song whose lyric lines are wider than a sheet, so that each shows beside
// it on both sides: a line a bar, its four syllables a beat apart, and a
// note on every beat, for 32 bars at 120 BPM.
smf::Bytes WideLinesSong()
{
    static const char* const kWords[2][4] = {{"Up above ", "the world ", "so high, ", "so high\r"},
                                             {"Like a diamond ", "in the sky, ", "in the ", "sky\r"}};
    constexpr uint32_t kBars = 32;
    karaoke::TimedTrack words, melody;
    for (uint32_t bar = 0; bar < kBars; ++bar)
        for (uint32_t beat = 0; beat < 4; ++beat) {
            const uint32_t tick = bar * karaoke::kBar + beat * karaoke::kBeat;
            words.Lyric(tick, kWords[bar % 2][beat]);
            melody.NoteOn(tick, 0, 60 + int(beat)).NoteOff(tick + karaoke::kBeat / 2, 0, 60 + int(beat));
        }
    return karaoke::Song(karaoke::ConductorTrack("Wide Lines"), {words.End(), melody.End()}).Build();
}

TEST(BehindSheets, TheLyricsAndTheMixerShowDimmedBesideSettingsAndHelp)
{
    e2e::DesktopSession desktop;
    if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
    const fs::path home = fs::path(desktop.folder()) / "home", song = fs::path(desktop.folder()) / "Wide Lines.kar";
    const smf::Bytes bytes = WideLinesSong();
    std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The song handed over plays at once.
    auto program = desktop.start({"--home", home.string(), song.string()});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    auto at = [&](const e2e::ScreenImage& shot, int x, int y) { return shot.at(window->x + x, window->y + y); };
    auto click = [&](int x, int y) { desktop.click(window->x + x, window->y + y); };
    // The pixels of the area on either side of the sheet near one of the colours.
    auto besideSheet = [&](const e2e::ScreenImage& shot, std::initializer_list<uint32_t> colours) {
        size_t n = 0;
        for (int y = kAreaTop; y < kAreaBottom; ++y)
            for (int x = kAreaLeft; x < kAreaRight; x = x + 1 == kSheetLeft ? kSheetRight : x + 1)
                for (uint32_t c : colours) n += Near(at(shot, x, y), c);
        return n;
    };
    auto sheetUp = [&](const e2e::ScreenImage& shot) { return at(shot, kSheetWhiteX, kSheetWhiteY) == 0xFFFFFF; };
    auto lyrics = [&](const e2e::ScreenImage& shot) { return !sheetUp(shot) && besideSheet(shot, {kSung, kToSing}) > 300; };
    auto dimmedLyrics = [&](const e2e::ScreenImage& shot) {
        return sheetUp(shot) && besideSheet(shot, {Dimmed(kSung), Dimmed(kToSing)}) > 300;
    };

    // Once the list shows the song chosen, the main screen takes clicks.
    const auto listed = desktop.waitForScreen([&](const e2e::ScreenImage& shot) {
        return e2e::IsChosenRow(at(shot, 100, e2e::ListRowMiddle(1, 0)));
    });
    ASSERT_TRUE(e2e::IsChosenRow(at(listed, 100, e2e::ListRowMiddle(1, 0)))) << program.output();
    click(kLyricsTabX, kTabsY);
    ASSERT_TRUE(lyrics(desktop.waitForScreen(lyrics))) << "the lyrics show on the Lyrics tab";

    click(kSettingsX, kTabsY);
    const auto settings = desktop.waitForScreen(dimmedLyrics);
    EXPECT_TRUE(dimmedLyrics(settings)) << "the lyrics show dimmed beside Settings";
    EXPECT_EQ(besideSheet(settings, {kSung, kToSing}), 0u) << "and nothing of them undimmed";
    // The left of the lines changes as each line begins to be sung.
    const int stripWidth = kSheetLeft - kAreaLeft, stripHeight = kAreaBottom - kAreaTop;
    const auto strip = settings.crop(window->x + kAreaLeft, window->y + kAreaTop, stripWidth, stripHeight);
    const auto sung = desktop.waitForChange(strip, window->x + kAreaLeft, window->y + kAreaTop, 100);
    EXPECT_GT(e2e::CountDifferentPixels(sung, strip), 100u) << "the lyrics behind Settings follow the song";

    click(kDoneX, kDoneY);
    ASSERT_TRUE(lyrics(desktop.waitForScreen(lyrics))) << "Settings closed, the lyrics show undimmed";
    click(kHelpX, kTabsY);
    EXPECT_TRUE(dimmedLyrics(desktop.waitForScreen(dimmedLyrics))) << "the lyrics show dimmed beside Help";

    click(kDoneX, kDoneY);
    ASSERT_TRUE(lyrics(desktop.waitForScreen(lyrics))) << "Help closed";
    click(kMixerTabX, kTabsY);
    auto mixer = [&](const e2e::ScreenImage& shot) { return !sheetUp(shot) && besideSheet(shot, {kFader}) > 1000; };
    ASSERT_TRUE(mixer(desktop.waitForScreen(mixer))) << "the mixer shows on the Mixer tab";
    click(kSettingsX, kTabsY);
    auto dimmedMixer = [&](const e2e::ScreenImage& shot) { return sheetUp(shot) && besideSheet(shot, {Dimmed(kFader)}) > 1000; };
    EXPECT_TRUE(dimmedMixer(desktop.waitForScreen(dimmedMixer))) << "the mixer shows dimmed beside Settings";

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
}

} // namespace
