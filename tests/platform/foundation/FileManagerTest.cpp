/*
 * Exercises listing, moving, copying, removing and replacing on real files in a temporary sandbox,
 * and the path functions on plain strings. Where a call is meant to fail, the tests look at the
 * error and mostly read the files again, since a refused operation must lose nothing on either
 * side. Links get special care: an operation acts on the link itself and leaves its target alone.
 * The two tests that cross file systems need /dev/shm to be a different one and are skipped
 * otherwise.
 */
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

using fnd::FileError;
using fnd::FileManager;

namespace {

// Uses EXPECT because ASSERT works only in functions that return void; after a failed read the
// caller compares whatever is in bytes.
std::string Contents(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(fnd::ReadWholeFile(path, bytes)) << path;
    return bytes;
}

// Lets a whole listing be compared whatever order it came in. The argument is a copy, so the
// caller's list keeps its order.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

class FileManagerTest : public ::testing::Test {
protected:
    // Has to stay above docs, whose initialiser asks it for the folder.
    fndtest::TemporarySandbox sandbox;
    std::string docs = sandbox.documents();
    // Takes a path below Documents and returns the full one. Folders in it need not exist yet: the
    // tests rely on writeFile to make them.
    std::string file(const std::string& relative, const std::string& bytes)
    {
        return sandbox.writeFile("Documents/" + relative, bytes);
    }
};

} // namespace

TEST_F(FileManagerTest, ListsDotFilesAndLinksAsNamesAndLooksAtLinksNotTheirTargets)
{
    file("song.mid", "MThd");
    file(".hidden", "x");
    file("Folder/inner.mid", "MThd");
    std::string outside = sandbox.writeFile("outside/big.mid", "0123456789");
    ASSERT_EQ(symlink(fnd::DeletingLastPathComponent(outside).c_str(), (docs + "/LinkedFolder").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (docs + "/linked.mid").c_str()), 0);

    auto names = FileManager::contentsOfDirectory(docs);
    ASSERT_TRUE(names);
    EXPECT_EQ(Sorted(*names), (std::vector<std::string>{".hidden", "Folder", "LinkedFolder", "linked.mid", "song.mid"}));

    EXPECT_TRUE(FileManager::isDirectory(docs + "/Folder"));
    EXPECT_FALSE(FileManager::isDirectory(docs + "/LinkedFolder"));
    auto link = FileManager::attributesOfItem(docs + "/linked.mid");
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isSymlink);
    // The target holds ten bytes, so 10 would mean that the link was followed. A link's own size
    // is the length of the path stored in it, and this one is longer, as "/outside/big.mid" alone
    // has 16 characters.
    EXPECT_NE(link->size, 10);
    auto song = FileManager::attributesOfItem(docs + "/song.mid");
    ASSERT_TRUE(song);
    EXPECT_EQ(song->size, 4);
    EXPECT_FALSE(song->isDirectory);
    // 1.6e18 nanoseconds is a moment in 2020, so a time given in seconds or milliseconds would
    // fail here. The int64_t keeps the product in range, which ends near 9.2e18.
    EXPECT_GT(song->modificationTimeNs, int64_t(1'600'000'000) * 1'000'000'000);

    FileError error;
    EXPECT_FALSE(FileManager::contentsOfDirectory(docs + "/nothing", &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_NE(error.message.find("Documents/nothing"), std::string::npos) << error.message;
}

TEST_F(FileManagerTest, MovesAndCopiesNeverReplaceAnExistingItem)
{
    struct Case {
        const char* from;
        const char* to;
    };
    file("a.mid", "A");
    file("b.mid", "B");
    file("Dir1/x.mid", "X");
    file("Dir2/y.mid", "Y");
    // File on file, folder on folder, file on folder and folder on file. The target is the final
    // name and not a folder to put the item into, so "a.mid" to "Dir2" is refused as well. A plain
    // rename() would replace b.mid without a word.
    for (const Case& c : {Case{"a.mid", "b.mid"}, Case{"Dir1", "Dir2"}, Case{"a.mid", "Dir2"}, Case{"Dir1", "b.mid"}}) {
        for (bool move : {true, false}) {
            FileError error;
            std::string from = docs + "/" + c.from, to = docs + "/" + c.to;
            EXPECT_FALSE(move ? FileManager::moveItem(from, to, &error) : FileManager::copyItem(from, to, &error))
                << c.from << " -> " << c.to;
            EXPECT_EQ(error.code, EEXIST) << error.message;
            EXPECT_NE(error.message.find("already exists"), std::string::npos) << error.message;
        }
    }
    EXPECT_EQ(Contents(docs + "/a.mid"), "A");
    EXPECT_EQ(Contents(docs + "/b.mid"), "B");
    EXPECT_EQ(Contents(docs + "/Dir1/x.mid"), "X");
    EXPECT_EQ(Sorted(*FileManager::contentsOfDirectory(docs + "/Dir2")), std::vector<std::string>{"y.mid"});

    // Moving into a folder works once the target spells out the new name in it.
    ASSERT_TRUE(FileManager::moveItem(docs + "/a.mid", docs + "/Dir2/a.mid"));
    EXPECT_FALSE(FileManager::fileExists(docs + "/a.mid"));
    EXPECT_EQ(Contents(docs + "/Dir2/a.mid"), "A");
}

TEST_F(FileManagerTest, AFolderIsNeverMovedOrCopiedIntoItself)
{
    file("Outer/Inner/song.mid", "S");
    // A place deeper inside, a new name directly inside, and the folder itself. A copy that went
    // ahead could meet its own output and never end.
    for (const char* to : {"Outer/Inner/Outer", "Outer/Moved", "Outer"}) {
        for (bool move : {true, false}) {
            FileError error;
            std::string target = docs + "/" + to;
            bool ok = move ? FileManager::moveItem(docs + "/Outer", target, &error)
                           : FileManager::copyItem(docs + "/Outer", target, &error);
            EXPECT_FALSE(ok) << to;
            // Either answer will do, because the target "Outer" is both the folder itself and a
            // name already taken.
            EXPECT_TRUE(error.message.find("into itself") != std::string::npos || error.code == EEXIST) << error.message;
        }
    }
    // Also through a link to the folder, which names the same place.
    ASSERT_EQ(symlink((docs + "/Outer").c_str(), (docs + "/Alias").c_str()), 0);
    FileError error;
    // As text, this target does not begin with the path of Outer, so comparing the strings would
    // miss it; the link has to be resolved first.
    EXPECT_FALSE(FileManager::moveItem(docs + "/Outer", docs + "/Alias/Inner/Again", &error));
    EXPECT_NE(error.message.find("into itself"), std::string::npos) << error.message;
    EXPECT_EQ(Contents(docs + "/Outer/Inner/song.mid"), "S");
    EXPECT_EQ(Sorted(*FileManager::contentsOfDirectory(docs + "/Outer")), std::vector<std::string>{"Inner"});
}

TEST_F(FileManagerTest, RemovingAFolderRemovesLinksInItButNeverWhatTheyPointTo)
{
    std::string keep = sandbox.writeFile("outside/keep.mid", "K");
    std::string outside = fnd::DeletingLastPathComponent(keep);
    file("Doomed/Sub/a.mid", "A");
    file("Doomed/.dot", "D");
    // A link to a folder is the risky kind: a removal that went down through it would delete
    // keep.mid outside.
    ASSERT_EQ(symlink(outside.c_str(), (docs + "/Doomed/Sub/toOutside").c_str()), 0);
    ASSERT_EQ(symlink(keep.c_str(), (docs + "/Doomed/keepLink.mid").c_str()), 0);
    ASSERT_EQ(symlink(outside.c_str(), (docs + "/TopLink").c_str()), 0);

    ASSERT_TRUE(FileManager::removeItem(docs + "/Doomed"));
    ASSERT_TRUE(FileManager::removeItem(docs + "/TopLink"));   // the link, not the folder it names
    EXPECT_FALSE(FileManager::fileExists(docs + "/Doomed"));
    // The folder behind the link still exists, so a link left in place would show here whether or
    // not fileExists follows links.
    EXPECT_FALSE(FileManager::fileExists(docs + "/TopLink"));
    EXPECT_EQ(Contents(keep), "K");
    EXPECT_EQ(*FileManager::contentsOfDirectory(outside), std::vector<std::string>{"keep.mid"});

    FileError error;
    EXPECT_FALSE(FileManager::removeItem(docs + "/Doomed", &error));
    EXPECT_EQ(error.code, ENOENT);
    // ("/" is refused the same way; a test must never risk trying it.)
    for (std::string odd : {std::string(""), docs + "/.", docs + "/..", docs + "/Folder/.."}) {
        // Such names end in nothing, "." or "..", and the last three would lead to docs, its
        // parent or docs again. There is no Folder in this test, so EINVAL in place of ENOENT
        // shows that the spelling is refused before the disk is asked.
        EXPECT_FALSE(FileManager::removeItem(odd, &error)) << odd;
        EXPECT_EQ(error.code, EINVAL) << odd;
    }
    EXPECT_TRUE(FileManager::isDirectory(docs));
}

TEST_F(FileManagerTest, CopiesFoldersWithTheirFilesAndLinksAsLinks)
{
    file("Src/a.mid", "A");
    file("Src/Deep/b.mid", "BB");
    ASSERT_EQ(symlink("a.mid", (docs + "/Src/alias.mid").c_str()), 0);
    // 0600 is narrower than the 0644 that a common umask of 022 gives, so a copy made with default
    // rights would be noticed.
    ASSERT_EQ(chmod((docs + "/Src/a.mid").c_str(), 0600), 0);
    ASSERT_TRUE(FileManager::copyItem(docs + "/Src", docs + "/Copy"));
    EXPECT_EQ(Contents(docs + "/Copy/a.mid"), "A");
    EXPECT_EQ(Contents(docs + "/Copy/Deep/b.mid"), "BB");
    EXPECT_TRUE(FileManager::attributesOfItem(docs + "/Copy/alias.mid")->isSymlink);
    struct stat st{};
    ASSERT_EQ(stat((docs + "/Copy/a.mid").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Contents(docs + "/Src/a.mid"), "A");
}

TEST_F(FileManagerTest, MovesAcrossFileSystemsByCopyingThenRemoving)
{
    struct stat here{}, shm{};
    // rename() cannot cross file systems, and equal st_dev values mean that both folders are on
    // the same one, where the copying path would not be tested.
    if (stat(docs.c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm to move across";
    char pattern[] = "/dev/shm/orvanta-move-XXXXXX";
    // mkdtemp writes the name it chose over the X's, which is why pattern is an array and not a
    // pointer to a literal.
    ASSERT_TRUE(mkdtemp(pattern));
    std::string other = pattern;
    file("Album/one.mid", "1");
    file("single.mid", "S");
    EXPECT_TRUE(FileManager::moveItem(docs + "/Album", other + "/Album"));
    EXPECT_TRUE(FileManager::moveItem(docs + "/single.mid", other + "/single.mid"));
    EXPECT_EQ(Contents(other + "/Album/one.mid"), "1");
    EXPECT_EQ(Contents(other + "/single.mid"), "S");
    EXPECT_FALSE(FileManager::fileExists(docs + "/Album"));
    EXPECT_FALSE(FileManager::fileExists(docs + "/single.mid"));
    // And back onto an existing name: refused, nothing lost on either side.
    file("single.mid", "new");
    FileError error;
    // The rule against replacing holds for the copying path too, where rename() is not there to
    // refuse.
    EXPECT_FALSE(FileManager::moveItem(other + "/single.mid", docs + "/single.mid", &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_EQ(Contents(other + "/single.mid"), "S");
    EXPECT_EQ(Contents(docs + "/single.mid"), "new");
    // This folder lies outside the sandbox, so the test removes it itself.
    FileManager::removeItem(other);
}

// Takes the place of write() and fails as on a full disk, without writing a byte.
ssize_t FailingWrite(int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}

TEST_F(FileManagerTest, AMovedFileReplacesTheEarlierOneOrLeavesBothAsTheyWere)
{
    const std::string earlier = file("song.m4a", "earlier");
    const std::string fresh = sandbox.writeFile("tmp/song.m4a", "new");
    std::string error;
    // What can fail: the file to move is gone, or a folder stands at the name.
    EXPECT_FALSE(fnd::ReplaceFileByMoving(sandbox.home() + "/tmp/missing.m4a", earlier, &error));
    EXPECT_NE(error.find("missing.m4a"), std::string::npos) << error;
    file("folder.m4a/inside.mid", "I");
    // A file must not take the place of a folder, even one with the right name; the three reads
    // after this show that folder, old file and new file are untouched.
    EXPECT_FALSE(fnd::ReplaceFileByMoving(fresh, docs + "/folder.m4a", &error));
    EXPECT_EQ(Contents(docs + "/folder.m4a/inside.mid"), "I");
    EXPECT_EQ(Contents(earlier), "earlier");
    EXPECT_EQ(Contents(fresh), "new");

    // moveItem would answer EEXIST here, while this function is meant to replace.
    ASSERT_TRUE(fnd::ReplaceFileByMoving(fresh, earlier, &error)) << error;
    EXPECT_EQ(Contents(earlier), "new");
    EXPECT_FALSE(FileManager::fileExists(fresh));
    // The exact list also shows that no temporary file stayed behind.
    EXPECT_EQ(Sorted(*FileManager::contentsOfDirectory(docs)), (std::vector<std::string>{"folder.m4a", "song.m4a"}));
}

TEST_F(FileManagerTest, AMoveOverAFileOnAnotherFileSystemCopiesBesideItFirst)
{
    struct stat here{}, shm{};
    if (stat(docs.c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm to move across";
    char pattern[] = "/dev/shm/orvanta-replace-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string fresh = std::string(pattern) + "/song.m4a";
    ASSERT_TRUE(fnd::WriteFileAtomically(fresh, "new"));
    // An unusual mode, so that the check at the end can tell the moved file's mode from a default
    // one.
    chmod(fresh.c_str(), 0640);
    const std::string earlier = file("song.m4a", "earlier");

    // Put in only after the test's own files are written and taken out right after the one call,
    // so that no other write fails. Passing nullptr brings the real function back, as the
    // successful replacement below needs.
    fnd::SetWriteFunctionForTesting(FailingWrite);
    std::string error;
    int code = 0;
    EXPECT_FALSE(fnd::ReplaceFileByMoving(fresh, earlier, &error, &code));
    fnd::SetWriteFunctionForTesting(nullptr);
    EXPECT_NE(error.find("No space left"), std::string::npos) << error;
    EXPECT_EQ(code, ENOSPC);
    // The copy failed before anything took the old name, so the old file is whole and the source
    // has not been removed.
    EXPECT_EQ(Contents(earlier), "earlier");
    EXPECT_EQ(Contents(fresh), "new");
    EXPECT_EQ(FileManager::contentsOfDirectory(docs)->size(), 1u);  // no copy left beside it

    ASSERT_TRUE(fnd::ReplaceFileByMoving(fresh, earlier, &error)) << error;
    EXPECT_EQ(Contents(earlier), "new");
    EXPECT_FALSE(FileManager::fileExists(fresh));
    struct stat moved{};
    ASSERT_EQ(stat(earlier.c_str(), &moved), 0);
    EXPECT_EQ(moved.st_mode & 0777, 0640u);
    FileManager::removeItem(pattern);
}

TEST_F(FileManagerTest, CreatesFoldersWithTheirParentsAndReportsWhatIsInTheWay)
{
    EXPECT_TRUE(FileManager::createDirectory(docs + "/a/b/c", true));
    // With parents allowed, a folder that is already there counts as success; without, the same
    // path gives EEXIST.
    EXPECT_TRUE(FileManager::createDirectory(docs + "/a/b/c", true));
    FileError error;
    EXPECT_FALSE(FileManager::createDirectory(docs + "/a/b/c", false, &error));
    EXPECT_EQ(error.code, EEXIST);
    file("plain.mid", "x");
    // A file stands where a parent folder is needed, and the message has to name it.
    EXPECT_FALSE(FileManager::createDirectory(docs + "/plain.mid/sub", true, &error));
    EXPECT_NE(error.message.find("plain.mid"), std::string::npos) << error.message;
}

TEST(PathComponents, SplitAndJoinLikeTheirNamesSay)
{
    struct Case {
        const char* path;
        const char* last;
        const char* parent;
        const char* extension;
        const char* withoutExtension;
    };
    // A slash at the end is ignored for the last part and the parent but kept when the extension
    // is taken off. Only the last dot counts, so "song.tar.gz" gives "gz" and "song.tar", and a
    // dot that starts a name begins no extension. A bare name has an empty parent, while "/" is
    // its own.
    for (const Case& c : {Case{"/a/b/song.mid", "song.mid", "/a/b", "mid", "/a/b/song"},
                          Case{"/a/b/", "b", "/a", "", "/a/b/"},
                          Case{"song.tar.gz", "song.tar.gz", "", "gz", "song.tar"},
                          Case{"/.hidden", ".hidden", "/", "", "/.hidden"},
                          Case{"/", "/", "/", "", "/"},
                          Case{"noext", "noext", "", "", "noext"}}) {
        EXPECT_EQ(fnd::LastPathComponent(c.path), c.last) << c.path;
        EXPECT_EQ(fnd::DeletingLastPathComponent(c.path), c.parent) << c.path;
        EXPECT_EQ(fnd::PathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(fnd::DeletingPathExtension(c.path), c.withoutExtension) << c.path;
    }
    EXPECT_EQ(fnd::AppendingPathComponent("/a", "b"), "/a/b");
    // The slash is added only where it is missing.
    EXPECT_EQ(fnd::AppendingPathComponent("/a/", "b"), "/a/b");
}

TEST(PathComponents, APathFollowsTheMoveOfItselfOrOfAFolderAboveIt)
{
    struct Case {
        const char* path;
        const char* from;
        const char* to;
        // nullopt means that the move does not touch the path, so the caller can keep it as it is.
        std::optional<std::string> after;
    };
    // In the second case "/d/Pop" gives way to "/d/Jazz" and the rest, "/Rock/a.mid", is kept.
    // "/d/Pop Songs" starts with the same letters but has no slash after them, so it is another
    // folder. A folder does not follow a file moved out of it, and an empty from matches nothing,
    // although every string begins with it.
    for (const Case& c : {Case{"/d/a.mid", "/d/a.mid", "/d/Pop/a.mid", "/d/Pop/a.mid"},
                          Case{"/d/Pop/Rock/a.mid", "/d/Pop", "/d/Jazz", "/d/Jazz/Rock/a.mid"},
                          Case{"/d/Pop Songs/a.mid", "/d/Pop", "/d/Jazz", std::nullopt},
                          Case{"/d/Pop", "/d/Pop/a.mid", "/d/a.mid", std::nullopt},
                          Case{"/d/b.mid", "/d/a.mid", "/d/c.mid", std::nullopt},
                          Case{"/d/a.mid", "", "/e", std::nullopt}})
        EXPECT_EQ(fnd::PathAfterMove(c.path, c.from, c.to), c.after) << c.path << " after " << c.from << " -> " << c.to;
}
