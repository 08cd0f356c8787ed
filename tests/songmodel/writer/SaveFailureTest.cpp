/*
 * Checks that a save which fails partway returns false, leaves the file already at that path byte
 * for byte as it was and leaves no other file in its folder. One test replaces the write function
 * with one that runs out after a few calls. The other forks a child that saves onto a tiny disk
 * and reports through its exit code.
 */
#include "SaveFixture.h"
#include "platform/foundation/AtomicFile.h"
#include "songmodel/MidiFileWriter.h"
#include "support/songmodel/SongBuilder.h"

#include <cerrno>
#include <sys/mount.h>
#include <sys/wait.h>

namespace {

const smf::Bytes kOriginal = {'M', 'T', 'h', 'd', 'o', 'l', 'd'};

// A song of a few thousand notes: well over the space a tiny disk has.
void BuildLongSong()
{
    SongBuilder song;
    // Even at three bytes an event, 4000 note-ons and their note-offs take 24000 bytes, more than
    // the 16384 of the tmpfs.
    for (int i = 0; i < 4000; ++i) song.note(0, 3072 + 24 * i, 12, 0, 40 + i % 40, 100);
    song.build();
    PrepareSave(1, 192);
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

TEST(SaveFailure, AWriteErrorLeavesTheOriginalUntouched)
{
    BuildLongSong();
    ScratchFolder folder;
    const std::string path = folder.File("song.mid");
    ASSERT_TRUE(smf::WriteBytes(path, kOriginal));

    // Static, so that the lambda can use it without a capture.
    static int writesLeft;
    for (int failAt : {0, 1, 3}) {
        writesLeft = failAt;
        fnd::SetWriteFunctionForTesting([](int fd, const void* buffer, size_t size) -> ssize_t {
            // With failAt 3, at most 300 bytes go out before the error; the count then stays
            // negative, so later calls fail too.
            if (writesLeft-- > 0) return write(fd, buffer, size < 100 ? size : 100); // short writes first
            errno = EIO;
            return -1;
        });
        EXPECT_FALSE(PSaveMIDI(nullptr, path.c_str(), 0)) << failAt;
        fnd::SetWriteFunctionForTesting(nullptr);
        EXPECT_EQ(ReadFileBytes(path), kOriginal) << failAt;
        EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"song.mid"}) << "no temporary file left";
    }
    // The same song saves once real writes are back, so the failures above came from the injected
    // error.
    EXPECT_TRUE(PSaveMIDI(nullptr, path.c_str(), 0));
    EXPECT_NE(ReadFileBytes(path), kOriginal);
}

// A real full disk: a 16 KiB tmpfs in a private mount namespace of a child
// process, so that nothing of this process's view of the machine changes.
TEST(SaveFailure, AFullDiskLeavesTheOriginalUntouched)
{
    BuildLongSong();
    ScratchFolder folder;
    const std::string disk = folder.File("disk");
    std::filesystem::create_directory(disk);
    constexpr int kCannotMount = 77;

    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves only through _exit, so it never runs the ScratchFolder destructor or the
    // parent's remaining tests.
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0)
            _exit(kCannotMount);
        const std::string path = disk + "/song.mid";
        if (!smf::WriteBytes(path, kOriginal)) _exit(2);
        if (PSaveMIDI(nullptr, path.c_str(), 0)) _exit(3);              // must fail
        if (ReadFileBytes(path) != kOriginal) _exit(4);                  // and keep the file
        if (FolderEntries(disk) != std::vector<std::string>{"song.mid"}) _exit(5);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotMount) GTEST_SKIP() << "mounting a tmpfs in a private namespace is refused here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2 setup, 3 reported success, 4 original changed, 5 file left behind";
}

} // namespace
