// Saving over a file that is reached through symbolic links: the file they
// point at takes the new bytes and keeps its owner, group and mode; the
// links stay links.

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

std::string Contents(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(fnd::ReadWholeFile(path, bytes)) << path;
    return bytes;
}

bool IsLink(const std::string& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        songs = sandbox.documents() + "/Songs";
        elsewhere = sandbox.home() + "/elsewhere";
        ASSERT_TRUE(fnd::FileManager::createDirectory(songs, true));
        ASSERT_TRUE(fnd::FileManager::createDirectory(elsewhere, true));
        ASSERT_TRUE(fnd::WriteFileAtomically(elsewhere + "/real.mid", "old"));
    }
    std::vector<std::string> Names(const std::string& folder) { return *fnd::FileManager::contentsOfDirectory(folder); }

    fndtest::TemporarySandbox sandbox;
    std::string songs;
    std::string elsewhere;
};

TEST_F(AtomicFileTest, ASaveThroughLinksReplacesTheFileTheyPointAt)
{
    // An absolute link, and a relative link to that link.
    ASSERT_EQ(symlink((elsewhere + "/real.mid").c_str(), (elsewhere + "/link.mid").c_str()), 0);
    ASSERT_EQ(symlink("../../elsewhere/link.mid", (songs + "/song.mid").c_str()), 0);
    std::string error;
    ASSERT_TRUE(fnd::WriteFileAtomically(songs + "/song.mid", "new", &error)) << error;

    EXPECT_TRUE(IsLink(songs + "/song.mid"));
    EXPECT_TRUE(IsLink(elsewhere + "/link.mid"));
    EXPECT_EQ(Contents(elsewhere + "/real.mid"), "new");
    EXPECT_EQ(Names(songs), std::vector<std::string>{"song.mid"}) << "no temporary file left beside the link";
    EXPECT_EQ(Names(elsewhere), (std::vector<std::string>{"link.mid", "real.mid"}));
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsOwnerGroupAndMode)
{
    const std::string real = elsewhere + "/real.mid";
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    const bool mayGiveAway = geteuid() == 0;
    if (mayGiveAway) {
        ASSERT_EQ(chown(real.c_str(), 1234, 5678), 0);
    }
    ASSERT_TRUE(fnd::WriteFileAtomically(real, "new"));

    struct stat st{};
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (mayGiveAway) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
    }
}

// A file the program makes is the user's like any other: its mode follows
// their umask, as a file saved by any desktop program does.
TEST_F(AtomicFileTest, ANewFileTakesTheModeTheUsersUmaskGives)
{
    const mode_t usersMask = umask(022);
    for (auto [mask, wanted] : {std::pair<mode_t, mode_t>{022, 0644}, {002, 0664}, {077, 0600}}) {
        SCOPED_TRACE(mask);
        umask(mask);
        const std::string path = songs + "/new" + std::to_string(mask) + ".plist";
        ASSERT_TRUE(fnd::WriteFileAtomically(path, "new"));
        struct stat st{};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, wanted);
        EXPECT_EQ(fnd::NewFileMode(), unsigned(wanted));
    }
    umask(usersMask);
}

TEST_F(AtomicFileTest, LinksThatPointNowhereOrInACircle)
{
    // A link to a file not yet made: the save makes it and the link stays.
    ASSERT_EQ(symlink((elsewhere + "/new.mid").c_str(), (songs + "/dangling.mid").c_str()), 0);
    ASSERT_TRUE(fnd::WriteFileAtomically(songs + "/dangling.mid", "made"));
    EXPECT_TRUE(IsLink(songs + "/dangling.mid"));
    EXPECT_EQ(Contents(elsewhere + "/new.mid"), "made");

    // Two links pointing at each other: nothing is written.
    ASSERT_EQ(symlink("b.mid", (songs + "/a.mid").c_str()), 0);
    ASSERT_EQ(symlink("a.mid", (songs + "/b.mid").c_str()), 0);
    std::string error;
    EXPECT_FALSE(fnd::WriteFileAtomically(songs + "/a.mid", "x", &error));
    EXPECT_NE(error.find("Too many levels of symbolic links"), std::string::npos) << error;
    EXPECT_TRUE(IsLink(songs + "/a.mid"));

    // A link into a folder that is not there: the temporary file has nowhere
    // to go, and the error says beside which file.
    ASSERT_EQ(symlink((sandbox.home() + "/gone/x.mid").c_str(), (songs + "/away.mid").c_str()), 0);
    EXPECT_FALSE(fnd::WriteFileAtomically(songs + "/away.mid", "x", &error));
    EXPECT_NE(error.find("cannot create a temporary file beside \"" + sandbox.home() + "/gone/x.mid\""),
              std::string::npos)
        << error;
    EXPECT_TRUE(IsLink(songs + "/away.mid"));
}

}  // namespace
