// One program per home: the first holds the home, a later one hands its files
// over and ends, and a home that was left behind is taken over.

#include "app/SingleInstance.h"

#include "platform/foundation/RunLoop.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs the first instance on the test's own thread and a later one on a second thread, with both
// sharing a folder inside the sandbox. The tests either drive two SingleInstance objects or
// prepare the lock file and socket by hand, then check the role that start returns, the error text
// and the lists given to the listen callback. The main run loop has to turn while the second
// thread waits, as the first is served from it.
class SingleInstanceTest : public ::testing::Test {
protected:
    std::string folder() const { return sandbox.tmp(); }

    // A later program, on a thread of its own while the main loop serves the first.
    SingleInstance::Role startSecond(const std::vector<std::string>& files, const std::string& where, double timeout = 3)
    {
        // Set only after role is written. The join below also waits for the destructor of other,
        // which runs after done is set.
        std::atomic<bool> done{false};
        SingleInstance::Role role = SingleInstance::Role::Failed;
        std::thread second([&] {
            SingleInstance other(where);
            role = other.start(files, timeout);
            done = true;
        });
        // Two seconds more than the later instance's own timeout, so that start can give up and
        // report Failed before this loop stops.
        fnd::RunLoop::main().runUntil([&] { return done.load(); }, timeout + 2);
        second.join();
        return role;
    }

    fndtest::TemporarySandbox sandbox;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsFilesToTheFirst)
{
    SingleInstance first(folder());
    ASSERT_EQ(first.start({}), SingleInstance::Role::Primary);
    std::vector<std::vector<std::string>> received;
    first.listen([&](const std::vector<std::string>& files) { received.push_back(files); });

    EXPECT_EQ(startSecond({"/songs/a.mid", "/songs/b c.kar"}, folder()), SingleInstance::Role::HandedOver);
    EXPECT_EQ(startSecond({}, folder()), SingleInstance::Role::HandedOver) << "a start without files only finds the first";
    // Two entries, as the start without files also reaches the callback, with an empty list.
    // Asserted, since the indexing below needs both.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], (std::vector<std::string>{"/songs/a.mid", "/songs/b c.kar"}));
    EXPECT_TRUE(received[1].empty());
}

TEST_F(SingleInstanceTest, AHomeLeftBehindIsTakenOver)
{
    { SingleInstance gone(folder()); ASSERT_EQ(gone.start({}), SingleInstance::Role::Primary); }
    // A socket left by a program that was killed.
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/orvanta.socket", folder().c_str());
    // bind fails if the path exists, so this also requires that the instance before left no socket
    // file there.
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing does not remove the socket's file: the name stays with nobody listening behind it.
    close(stale);
    SingleInstance next(folder());
    EXPECT_EQ(next.start({"/x.mid"}), SingleInstance::Role::Primary);
}

TEST_F(SingleInstanceTest, AHolderThatDoesNotAnswerIsReported)
{
    const int lock = open((folder() + "/orvanta.lock").c_str(), O_RDWR | O_CREAT, 0600);
    // flock belongs to the open file, not to the process, so a lock taken here also shuts out
    // another open of the file in this same program.
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    SingleInstance later(folder());
    EXPECT_EQ(later.start({"/x.mid"}, 0.3), SingleInstance::Role::Failed);
    EXPECT_NE(later.error().find("does not answer"), std::string::npos) << later.error();
    close(lock);
}

// What fails as a home remounted read-only does, also for root: the lock
// file cannot be opened, the folder is none or cannot be made. That is no
// other program.
TEST_F(SingleInstanceTest, AHomeThatCannotBeUsedIsSaidWithThePathAndTheReason)
{
    const std::string lock = folder() + "/orvanta.lock", notAFolder = sandbox.home() + "/a-file";
    const std::string missing = sandbox.home() + "/gone/tmp";
    // A folder in the lock file's place makes opening it for writing fail with EISDIR, whatever
    // the user's rights.
    ASSERT_EQ(mkdir(lock.c_str(), 0700), 0);
    sandbox.writeFile("a-file", "not a folder");
    struct Case { std::string folder, error; };
    for (const Case& c : {Case{folder(), "cannot write \"" + lock + "\": " + std::strerror(EISDIR)},
                          Case{notAFolder, "cannot open \"" + notAFolder + "\": " + std::strerror(ENOTDIR)},
                          Case{missing, "cannot create \"" + missing + "\": " + std::strerror(ENOENT)}}) {
        SingleInstance later(c.folder);
        EXPECT_EQ(later.start({"/x.mid"}, 0.3), SingleInstance::Role::Failed);
        EXPECT_EQ(later.error(), c.error);
    }
}

TEST_F(SingleInstanceTest, ADeepHomeStillHasItsSocket)
{
    // Ends between 200 and 225 characters if the home is shorter than that, while sun_path holds
    // 108 bytes on Linux, so the socket's full path cannot fit in an address.
    std::string deep = sandbox.home();
    while (deep.size() < 200) deep += "/a-rather-long-folder-name";
    ASSERT_EQ(system(("mkdir -p '" + deep + "'").c_str()), 0);
    SingleInstance first(deep);
    ASSERT_EQ(first.start({}), SingleInstance::Role::Primary) << first.error();
    std::vector<std::string> got;
    first.listen([&](const std::vector<std::string>& files) { got = files; });
    EXPECT_EQ(startSecond({"/deep.mid"}, deep), SingleInstance::Role::HandedOver);
    EXPECT_EQ(got, std::vector<std::string>{"/deep.mid"});
}

TEST_F(SingleInstanceTest, OnlyAbsolutePathsAreTakenFromAMessage)
{
    SingleInstance first(folder());
    ASSERT_EQ(first.start({}), SingleInstance::Role::Primary);
    // A start value no message brings, so a callback that never ran shows in the result.
    std::vector<std::string> got{"untouched"};
    first.listen([&](const std::vector<std::string>& files) { got = files; });
    std::atomic<bool> done{false};
    std::thread peer([&] {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s/orvanta.socket", folder().c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            // The length is given because the text holds zero bytes, at the first of which a plain
            // C string would end. They part the entries: a relative path, an empty one, then
            // "/ok.mid".
            const std::string message("../etc/passwd\0\0/ok.mid\0no end", 30);
            [[maybe_unused]] ssize_t n = write(fd, message.data(), message.size());
            // Ends the message for the reader but leaves this side able to receive the answer.
            shutdown(fd, SHUT_WR);
            char ack;
            // Waits for a byte or for the other end to close, so done is not set, and the main
            // loop not released early, before the first has reacted.
            [[maybe_unused]] ssize_t r = read(fd, &ack, 1);
        }
        close(fd);
        done = true;
    });
    fnd::RunLoop::main().runUntil([&] { return done.load(); }, 3);
    peer.join();
    EXPECT_EQ(got, std::vector<std::string>{"/ok.mid"}) << "the unterminated last entry is not a path either";
}

} // namespace
