// A playlist edited in the real program on a private X display under a real
// window manager: a row dragged to the top and another deleted are in the
// playlist's file once the window is closed in the middle of the editing,
// without Done.

#include "support/e2e/DesktopTest.h"
#include "support/e2e/ProgramFiles.h"
#include "support/e2e/ProgramLook.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The pad in landscape, in window coordinates: the Playlists tab, the list's
// second row ("Gig", after "Recently Played"), the bar's Edit, and in the
// playlist's editing mode each row's delete control, its Delete button and
// its grip.
constexpr int kTabY = 746, kFilesTabX = 323, kPlaylistsTabX = 439;
constexpr int kRowX = 200, kEditX = 993, kBarY = 112;
constexpr int kMinusX = 19, kDeleteX = 982, kGripX = 1004;
// The delete control is a red disc crossed by a white bar: red above it.
constexpr int kMinusRedAbove = 6;
constexpr int RowY(int row) { return e2e::kFilesListTop + row * e2e::kListRow + e2e::kListRow / 2; }

bool IsRed(uint32_t pixel) { return (pixel >> 16) > 0xD0 && ((pixel >> 8) & 0xFF) < 0x70 && (pixel & 0xFF) < 0x70; }

Strings PlaylistOnDisk(const fs::path& file)
{
    const auto stored = fnd::ReadPropertyListFile(file.string());
    const fnd::Value* files = stored ? stored->find("Files") : nullptr;
    if (!files || !files->asArray()) return {"<unreadable>"};
    Strings songs;
    for (const fnd::Value& entry : *files->asArray()) songs.push_back(entry.asString() ? *entry.asString() : "<not a name>");
    return songs;
}

class PlaylistEditingTest : public e2e::DesktopTest {
protected:
    // Clicks once the window holds still and waits until what the click changed has come to rest.
    bool clickAndSettle(int x, int y)
    {
        const e2e::ScreenImage before = desktop.waitForRest(window->x, window->y, window->width, window->height);
        desktop.click(window->x + x, window->y + y);
        const e2e::ScreenImage after = desktop.waitForChange(before, window->x, window->y, 50);
        desktop.waitForRest(window->x, window->y, window->width, window->height);
        return e2e::CountDifferentPixels(after, before) > 50;
    }
    // Waits until the pixel at (x, y) of the window is red, or is no longer.
    bool waitForRed(int x, int y, bool red)
    {
        const e2e::ScreenImage shot = desktop.waitForScreen([&](const e2e::ScreenImage& s) {
            return s.width > window->x + x && IsRed(s.at(window->x + x, window->y + y)) == red;
        });
        return shot.width > window->x + x && IsRed(shot.at(window->x + x, window->y + y)) == red;
    }

    e2e::ProgramRun program;
    std::optional<e2e::WindowGeometry> window;
};

TEST_F(PlaylistEditingTest, RowsDraggedAndDeletedAreKeptWhenTheWindowClosesInTheMiddleOfTheEditing)
{
    if (!desktop.startWindowManager()) GTEST_SKIP() << desktop.whyNotReady();
    for (const char* song : {"a.mid", "b.mid", "c.mid"}) e2e::WriteSong(home / "Documents" / song, 8);
    const fs::path gig = home / "Library/Preferences/Gig.playlist";
    fs::create_directories(gig.parent_path());
    ASSERT_TRUE(fnd::WritePropertyListFile(gig.string(), fnd::Value(fnd::Value::Dictionary{
                                                             {"Magic", fnd::Value(int64_t{97532468})},   // what marks a playlist file
                                                             {"Files", fnd::Value(fnd::Value::Array{fnd::Value("a.mid"), fnd::Value("b.mid"),
                                                                                                    fnd::Value("c.mid")})}})));
    program = desktop.start({"--home", home});
    window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    const auto shown = desktop.waitForScreen([&](const e2e::ScreenImage& s) {
        return s.width > window->x + kFilesTabX && e2e::IsGrey(s.at(window->x + kFilesTabX, window->y + kTabY), 0, 30);
    });
    ASSERT_TRUE(e2e::IsGrey(shown.at(window->x + kFilesTabX, window->y + kTabY), 0, 30)) << "the main screen shows, on Files";

    ASSERT_TRUE(clickAndSettle(kPlaylistsTabX, kTabY)) << "the list of playlists shows\n" << program.output();
    ASSERT_TRUE(clickAndSettle(kRowX, RowY(1))) << "Gig opens";
    ASSERT_TRUE(clickAndSettle(kEditX, kBarY)) << "Edit";
    ASSERT_TRUE(waitForRed(kMinusX, RowY(0) - kMinusRedAbove, true)) << "each row shows its delete control";

    // c.mid by its grip to the top, then the row below a.mid (now b.mid) deleted.
    const e2e::ScreenImage before = desktop.waitForRest(window->x, window->y, window->width, window->height);
    desktop.drag(window->x + kGripX, window->y + RowY(2), window->x + kGripX, window->y + RowY(0) - 10);
    ASSERT_GT(e2e::CountDifferentPixels(desktop.waitForChange(before, window->x, window->y, 50), before), 50u) << "the row moved";
    ASSERT_TRUE(clickAndSettle(kMinusX, RowY(2)));
    ASSERT_TRUE(waitForRed(kDeleteX, RowY(2), true)) << "its Delete button shows";
    ASSERT_TRUE(clickAndSettle(kDeleteX, RowY(2)));
    ASSERT_TRUE(waitForRed(kMinusX, RowY(2) - kMinusRedAbove, false)) << "the row went";

    ASSERT_TRUE(desktop.closeWindow(*window));
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
    EXPECT_EQ(PlaylistOnDisk(gig), (Strings{"c.mid", "a.mid"}));
}

} // namespace
