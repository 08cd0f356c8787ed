// The real `orvanta` on a private X display saves a song edited with real
// clicks (a channel muted in the mixer, saved as another song is chosen): the
// song keeps the name the Files list showed for it, and its place there,
// though its first track names the work and then the movement.

#include "support/e2e/DesktopMedia.h"
#include "support/e2e/DesktopSession.h"
#include "support/e2e/ProgramFiles.h"
#include "support/foundation/PrivateSessionBus.h"
#include "support/songmodel/ListedName.h"
#include "support/smf/SmfBuilder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The work, then the movement, as a real symphony file names its first track (Windows Latin 1).
const std::string kWork = "Symphony n\xB0 9 in C Major D. 944";

void WriteSymphony(const fs::path& path)
{
    smf::TrackBuilder names;
    names.TrackName(0, kWork).TrackName(0, "IV - Finale : Allegro vivace").Tempo(0, 500000).EndOfTrack();
    smf::TrackBuilder notes;
    for (int i = 0; i < 400; ++i) notes.NoteOn(0, 0, 60 + i % 12, 90).NoteOff(240, 0, 60 + i % 12);
    notes.EndOfTrack();
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(smf::FileBuilder(1, 480).Track(names).Track(notes).WriteTo(path));
}

void WriteSongs(const fs::path& home)
{
    e2e::WriteSong(home / "Documents/a.mid", 400, "Adagio");
    WriteSymphony(home / "Documents/symphony.mid");
    e2e::WriteSong(home / "Documents/z.mid", 400, "Zeta");
    // The list shows sequence names; a song left with edits is saved when another is chosen.
    e2e::WriteSettings(home, {{"FileDisplayType", fnd::Value(int64_t(1))}, {"WhenToSaveEditFile", fnd::Value(int64_t(1))}});
}

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(SavedSong, AnEditedSongKeepsTheNameAndThePlaceTheListShowed)
{
    e2e::DesktopSession desktop;
    if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
    fndtest::PrivateSessionBus bus;
    if (bus.address().empty()) GTEST_SKIP() << bus.error();
    const fs::path root = desktop.folder(), home = root / "home", untouched = root / "untouched";
    WriteSongs(home);
    WriteSongs(untouched);
    WriteSongs(root / "reference");
    const std::string before = Contents(home / "Documents/symphony.mid");
    const auto mainScreen = desktop.headlessPicture({"--home", root / "reference"});
    ASSERT_TRUE(mainScreen);

    auto program = desktop.start({"--home", home});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    desktop.expectShows(*window, *mainScreen);
    // The iPad's list in landscape: 20 points of status bar, the 70-point top
    // bar and the 44-point navigation bar, then per section a 28-point header
    // and 40-point rows: A (Adagio), S (the symphony), Z (Zeta).
    constexpr int kListTop = 20 + 70 + 44, kHeader = 28, kRow = 40;
    auto rowMiddle = [&](int section) { return window->y + kListTop + section * (kHeader + kRow) + kHeader + kRow / 2; };
    // The tabs at the bottom (Files, Playlists, Mixer, Lyrics), 115 points each about the middle.
    // Each click once the one before it shows on the screen.
    auto tab = [&](int index) {
        const auto shown = desktop.screenshot()->crop(window->x, window->y, window->width, window->height);
        desktop.click(window->x + window->width / 2 - 172 + 115 * index, window->y + window->height - 22);
        desktop.waitForChange(shown, window->x, window->y, shown.pixels.size() / 10);
    };

    desktop.click(window->x + 200, rowMiddle(1));
    ASSERT_TRUE(e2e::LoadedTitleIs("Symphony n\xC2\xB0 9 in C Major D. 944")) << program.output();
    tab(2);
    const int muteX = window->x + 102, muteY = window->y + 514;   // the mute button of channel 1
    const auto unmuted = desktop.waitForRest(muteX - 15, muteY - 10, 30, 20);   // the mixer has faded in
    desktop.click(muteX, muteY);
    EXPECT_GT(e2e::CountDifferentPixels(desktop.waitForChange(unmuted, muteX - 15, muteY - 10, 20), unmuted), 20u) << "muted";
    tab(0);
    desktop.click(window->x + 200, rowMiddle(2));
    ASSERT_TRUE(e2e::LoadedTitleIs("Zeta")) << program.output();

    EXPECT_NE(Contents(home / "Documents/symphony.mid"), before) << "the edit was saved";
    EXPECT_EQ(ListedSequenceName(home / "Documents/symphony.mid"), kWork);
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();

    // Read again by the program, the list is the list of the untouched songs.
    auto listOf = [&](const fs::path& of, const std::string& pictures) -> std::optional<e2e::ScreenImage> {
        fs::create_directories(root / pictures);
        auto run = desktop.start({"--home", of, "--png", root / pictures});
        EXPECT_EQ(run.waitForExit(), 0) << run.output();
        auto picture = e2e::ReadPNG(root / pictures / "window0.png");
        if (!picture) return std::nullopt;
        return picture->crop(0, kListTop, picture->width, 3 * (kHeader + kRow));
    };
    const auto saved = listOf(home, "saved");
    const auto expected = listOf(untouched, "expected");
    ASSERT_TRUE(saved && expected);
    EXPECT_EQ(e2e::CountDifferentPixels(*saved, *expected), 0u) << "the symphony still stands under S";
}

} // namespace
