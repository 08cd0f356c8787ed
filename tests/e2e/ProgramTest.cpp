// The real `orvanta` on a private X display: it shows the main screen exactly
// as the headless rendering draws it, takes the song of its command line into
// Documents without touching the original, lets a second start hand over its
// song (and many files as one operation), takes clicks, and ends on SIGTERM
// and Ctrl+C with its settings saved.

#include "platform/foundation/PropertyList.h"
#include "support/e2e/DesktopSession.h"
#include "support/e2e/ProgramFiles.h"
#include "support/smf/SmfBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using e2e::DesktopSession;

// The program ends within 2 s of being asked; a sanitizer's build takes longer for everything.
#ifdef ORV_SANITIZED_BUILD
constexpr double kEndSeconds = 6;
#else
constexpr double kEndSeconds = 2;
#endif

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A stored setting outside what it can hold: the program clamps it on loading
// and writes the clamped value when it saves.
void WriteClampedSetting(const fs::path& home) { e2e::WriteSettings(home, {{"CharacterEncoding", fnd::Value(int64_t(20))}}); }

int64_t SavedCharacterEncoding(const fs::path& home)
{
    const auto stored = e2e::ReadSettings(home);
    if (!stored || !stored->count("CharacterEncoding")) return -1;
    return stored->at("CharacterEncoding").toInteger(-1);
}

#ifdef ORV_SMFPLAY
// Whether what the program plays into SDL's disk output (`played`) leaves
// silence while it runs, within the time a busy machine gives it.
bool SoundsBeforeItEnds(e2e::ProgramRun& run, const fs::path& played)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(e2e::ProgramRun::kEndedSeconds);
    while (run.isRunning() && std::chrono::steady_clock::now() < end) {
        const std::string sound = Contents(played);
        if (std::any_of(sound.begin(), sound.end(), [](char byte) { return byte != 0; })) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
#endif

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
        root = desktop.folder();
    }
    // The main screen as the headless backend draws it, from a home of its own.
    std::optional<e2e::ScreenImage> headlessPicture(const std::vector<std::string>& files)
    {
        std::vector<std::string> args{"--home", root / "reference-home"};
        args.insert(args.end(), files.begin(), files.end());
        return desktop.headlessPicture(args);
    }

    DesktopSession desktop;
    fs::path root;
};

TEST_F(ProgramTest, ShowsItsMainScreenTakesItsSongsAndEndsOnSigterm)
{
    const fs::path home = root / "home", song = root / "music/First.mid", second = root / "music/Second.kar";
    e2e::WriteSong(song, 24, "Test Song");
    e2e::WriteSong(second, 12, "Test Song");
    const auto songTime = fs::last_write_time(song);
    const std::string songBytes = Contents(song);
    WriteClampedSetting(home);

    const auto expected = headlessPicture({song});
    ASSERT_TRUE(expected);
    auto program = desktop.start({"--home", home, song});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    EXPECT_EQ(window->width, expected->width);
    EXPECT_EQ(window->height, expected->height);
    // The X server shows what the headless backend draws, pixel for pixel but for a few.
    desktop.expectShows(*window, *expected);

    EXPECT_EQ(Contents(home / "Documents/First.mid"), songBytes);
    EXPECT_EQ(Contents(song), songBytes) << "the user's file is left as it was";
    EXPECT_EQ(fs::last_write_time(song), songTime);

    auto later = desktop.start({"--home", home, second});
    EXPECT_EQ(later.waitForExit(), 0) << later.output();
    EXPECT_EQ(Contents(home / "Documents/Second.kar"), Contents(second)) << "handed over to the running program";
    EXPECT_TRUE(program.isRunning());

    fs::remove(home / "Library/Preferences/org.orvanta.Orvanta.plist");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(kEndSeconds), 0) << program.output();
    EXPECT_EQ(SavedCharacterEncoding(home), 15) << "the settings were saved on the way out";
    EXPECT_FALSE(fs::exists(home / "tmp/orvanta.socket"));
}

// Many files handed to the running program by a second start: one song
// loads and goes into Recently Played, one alert names the files refused.
TEST_F(ProgramTest, ManyFilesHandedOverLoadOneSongAndShowOneAlert)
{
    const fs::path home = root / "home", music = root / "music";
    const smf::Bytes broken = smf::FileBuilder(1, 480).Chunk("JUNK", {1, 2, 3}).Build();
    std::vector<std::string> files;
    for (const char* name : {"broken1.mid", "broken2.mid"}) files.push_back(music / name);
    for (int i = 1; i <= 12; ++i) files.push_back(music / ("song" + std::to_string(100 + i).substr(1) + ".mid"));
    files.push_back(music / "notes.txt");
    files.push_back(music / "broken3.mid");
    fs::create_directories(music);
    for (const std::string& file : files) {
        if (file.find("song") != std::string::npos) e2e::WriteSong(file, 24, "Test Song");
        else if (file.find("broken") != std::string::npos) ASSERT_TRUE(smf::WriteBytes(file, broken));
        else std::ofstream(file) << "not a song";
    }
    const auto expected = headlessPicture(files);
    ASSERT_TRUE(expected);

    auto program = desktop.start({"--home", home});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    std::vector<std::string> later{"--home", home};
    later.insert(later.end(), files.begin(), files.end());
    auto second = desktop.start(later);
    EXPECT_EQ(second.waitForExit(), 0) << second.output();

    // The alert over the list, on its backdrop: one more alert would darken it.
    constexpr int kAround = 300;
    const int left = window->x + window->width / 2 - kAround, top = window->y + window->height / 2 - kAround;
    const auto wanted = expected->crop(window->width / 2 - kAround, window->height / 2 - kAround, 2 * kAround, 2 * kAround);
    const auto shown = desktop.waitForPicture(wanted, left, top, wanted.pixels.size() / 1000);
    const size_t different = e2e::CountDifferentPixels(shown, wanted);
    if (different > wanted.pixels.size() / 1000) {
        shown.writePNG(root / "shown.png");
        wanted.writePNG(root / "expected.png");
    }
    EXPECT_LE(different, wanted.pixels.size() / 1000) << "of " << wanted.pixels.size() << " pixels";
    for (const char* name : {"broken1.mid", "song01.mid", "song12.mid", "broken3.mid"}) EXPECT_TRUE(fs::exists(home / "Documents" / name)) << name;
    EXPECT_FALSE(fs::exists(home / "Documents/notes.txt"));

    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(kEndSeconds), 0) << program.output();
    // Saved off the thread that draws, and on the disk before the program has ended.
    const auto recent = fnd::ReadPropertyListFile((home / "Library/Preferences/Recently Played.playlist").string());
    ASSERT_TRUE(recent && recent->find("Files"));
    EXPECT_EQ(*recent->find("Files"), fnd::Value(fnd::Value::Array{fnd::Value("song01.mid")}));
}

TEST_F(ProgramTest, ClicksReachTheTabs)
{
    auto program = desktop.start({"--home", root / "home"});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    const auto expected = headlessPicture({});
    ASSERT_TRUE(expected);
    desktop.waitForPicture(*expected, window->x, window->y, 1000);
    // The tab control in the toolbar at the bottom: Files, Playlists, Mixer, Lyrics.
    const int controlY = window->y + window->height - 22, playlistsX = window->x + window->width / 2 - 57;
    const auto before = desktop.screenshot()->crop(window->x, controlY - 15, window->width, 30);
    desktop.click(playlistsX, controlY);
    const auto after = desktop.waitForChange(before, window->x, controlY - 15, 100);
    EXPECT_GT(e2e::CountDifferentPixels(before, after), 100u) << "the tapped segment is chosen";
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(kEndSeconds), 0);
}

TEST_F(ProgramTest, CtrlCEndsTheProgramAndTheSynthesiserTool)
{
    auto program = desktop.start({"--home", root / "home"});
    ASSERT_TRUE(desktop.waitForWindow("Orvanta")) << program.output();
    program.signal(SIGINT);
    EXPECT_EQ(program.waitForExit(kEndSeconds), 0) << program.output();

#ifdef ORV_SMFPLAY
    const fs::path song = root / "long.mid", played = root / "smfplay.raw";
    e2e::WriteSong(song, 2000, "Test Song");
    // Its sound goes to a file, so that the interruption comes while the song is heard.
    auto tool = desktop.start({"--synth", song}, ORV_SMFPLAY, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + played.string()});
    ASSERT_TRUE(SoundsBeforeItEnds(tool, played)) << tool.output();
    tool.signal(SIGINT);
    EXPECT_TRUE(tool.waitForExit(kEndSeconds)) << "smfplay --synth stops on Ctrl+C";
#endif
}

} // namespace
