// The picture tool, run as a user would run it on the test song: one PNG per
// display type (kept in the test folder to be looked at), and its refusals.

#include "ViewFixtures.h"

#include "platform/graphics/Image.h"

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#ifdef KARRENDER_PATH

using namespace views_test;

namespace {

// Runs the karrender program through the shell and judges it from outside, by its exit code and by
// the size of the PNG it leaves behind. The test writes the song to a temporary file first, draws
// it once per type, then tries a large picture and a table of commands that must be refused. It is
// compiled only when KARRENDER_PATH is defined.
int RunKarrender(const std::string& arguments)
{
    std::string command = std::string(KARRENDER_PATH) + " " + arguments + " > /dev/null 2>&1";
    int status = std::system(command.c_str());
    // A run that did not end by a normal exit, such as a crash, gives -1, which matches none of
    // the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(Karrender, DrawsEveryDisplayTypeOfASong)
{
    const std::string dir = testing::TempDir();
    // The process id keeps test runs going on at the same time from sharing, and deleting, one
    // song file.
    const std::string song = dir + "karrender_song_" + std::to_string(getpid()) + ".mid";
    ASSERT_TRUE(karaoke::ViewSong().WriteTo(song));
    const int32_t tick = karaoke::ViewSongMidLine(5);
    for (int type = 0; type < 6; ++type) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        std::string png = dir + "karrender_type" + std::to_string(type) + ".png";
        // Removes the picture of an earlier run, so that loading it below proves this run wrote
        // it.
        std::filesystem::remove(png);
        ASSERT_EQ(RunKarrender(song + " --type " + std::to_string(type) + " --tick " + std::to_string(tick) +
                      " --lines 18 --size 768x1024 --chords " + png),
                  0);
        auto image = gfx::Image::loadPNG(png);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->pixelWidth(), 768);
        EXPECT_EQ(image->pixelHeight(), 1024);
    }
    EXPECT_EQ(RunKarrender(song + " --type 4 --tick 3072 --size 1920x1080 " + dir + "karrender_external.png"), 0);

    struct Refusal {
        std::string arguments;
        // The expected code separates two kinds of failure: 2 for arguments that are missing or
        // out of range, 1 for a well-formed command whose song cannot be read or whose picture
        // cannot be written.
        int exit;
    } refusals[] = {
        {song + " --tick 3072 " + dir + "x.png", 2},              // no type
        {song + " --type 6 --tick 3072 " + dir + "x.png", 2},     // no such type
        {song + " --type 0 --tick 3072 --size 0x9 " + dir + "x.png", 2},
        {song + " --type 0 --tick 3072 --lines 31 " + dir + "x.png", 2},
        {dir + "no-such-song.mid --type 0 --tick 3072 " + dir + "x.png", 1},
        {song + " --type 0 --tick 3072 /no-such-folder/x.png", 1},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(RunKarrender(r.arguments), r.exit) << r.arguments;
    std::filesystem::remove(song);
}

#endif
