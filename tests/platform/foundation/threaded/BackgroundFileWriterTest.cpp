// Files written behind the thread that draws: readers see what waits, each
// path gets its newest bytes in order, a refusal stays readable, is told and
// is written by a later write, and nothing waiting is lost at the end.

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/RunLoop.h"
#include "support/foundation/FailingIo.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// write(2) held until released, recording what each call wrote.
struct HeldWrites {
    std::mutex mutex;
    std::condition_variable changed;
    bool held = true;
    int entered = 0;
    std::vector<std::string> written;
};
HeldWrites* gHeld = nullptr;

ssize_t HeldWrite(int fd, const void* buffer, size_t size)
{
    std::unique_lock lock(gHeld->mutex);
    ++gHeld->entered;
    gHeld->changed.notify_all();
    gHeld->changed.wait(lock, [] { return !gHeld->held; });
    gHeld->written.emplace_back(static_cast<const char*>(buffer), size);
    return write(fd, buffer, size);
}

std::string OnDisk(const std::string& path)
{
    std::string bytes;
    return fnd::ReadWholeFile(path, bytes) ? bytes : "<none>";
}

class BackgroundFileWriterTest : public ::testing::Test {
protected:
    void TearDown() override { fnd::SetWriteFunctionForTesting(nullptr); }
    // Runs the main loop until `done` holds (the outcomes arrive there).
    template <typename Done> bool heard(Done done) { return fnd::RunLoop::main().runUntil(done, 10); }

    fndtest::TemporarySandbox sandbox;
    const std::string a = sandbox.home() + "/a.plist";
    const std::string b = sandbox.home() + "/b.plist";
};

TEST_F(BackgroundFileWriterTest, EachPathGetsItsNewestBytesInOrderAndReadersSeeThemUntilThen)
{
    HeldWrites held;
    gHeld = &held;
    fnd::SetWriteFunctionForTesting(&HeldWrite);
    fnd::BackgroundFileWriter writer;
    writer.write(a, "1");
    {
        std::unique_lock lock(held.mutex);
        held.changed.wait(lock, [&] { return held.entered == 1; });
    }
    writer.write(a, "2");
    writer.write(a, "3");
    EXPECT_EQ(writer.pending(a), "3") << "readers see the newest bytes while the first write is under way";
    EXPECT_EQ(OnDisk(a), "<none>");
    {
        std::lock_guard lock(held.mutex);
        held.held = false;
    }
    held.changed.notify_all();
    writer.drain();
    EXPECT_EQ(OnDisk(a), "3");
    EXPECT_EQ(held.written, (std::vector<std::string>{"1", "3"})) << "the bytes overtaken while waiting are never written";
    EXPECT_EQ(writer.pending(a), std::nullopt);
}

TEST_F(BackgroundFileWriterTest, ARefusedWriteStaysReadableIsToldAndLandsWithTheNextWrite)
{
    fnd::BackgroundFileWriter writer;
    std::vector<std::string> told;
    fnd::SetWriteFunctionForTesting(&fndtest::DiskFullWrite);
    writer.write(a, "kept", [&](const std::string& error) { told.push_back(error); });
    writer.drain();
    ASSERT_TRUE(heard([&] { return told.size() == 1; }));
    EXPECT_NE(told[0].find("No space left on device"), std::string::npos) << told[0];
    EXPECT_EQ(writer.pending(a), "kept");
    EXPECT_EQ(OnDisk(a), "<none>");

    fnd::SetWriteFunctionForTesting(nullptr);
    writer.write(b, "other");
    writer.drain();
    EXPECT_EQ(OnDisk(a), "kept") << "tried again with the next write";
    EXPECT_EQ(OnDisk(b), "other");
    ASSERT_TRUE(heard([&] { return told.size() == 2; }));
    EXPECT_EQ(told[1], "");
}

TEST_F(BackgroundFileWriterTest, ATakenFileIsNotWrittenAndWhatWaitsAtTheEndIsWritten)
{
    {
        fnd::BackgroundFileWriter writer;
        fnd::SetWriteFunctionForTesting(&fndtest::DiskFullWrite);
        writer.write(a, "moved away");
        writer.write(b, "at the end");
        writer.drain();
        EXPECT_EQ(writer.take(a), "moved away");
        EXPECT_EQ(writer.pending(a), std::nullopt);
        EXPECT_EQ(writer.pending(b), "at the end");
        fnd::SetWriteFunctionForTesting(nullptr);
    }
    EXPECT_EQ(OnDisk(a), "<none>");
    EXPECT_EQ(OnDisk(b), "at the end") << "tried once more as the writer goes";
}

} // namespace
