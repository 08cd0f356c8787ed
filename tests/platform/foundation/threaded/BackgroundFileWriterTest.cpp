// Files written behind the thread that draws: readers see what waits, each
// path gets its newest bytes in order, paths keep the order they came in,
// everyone who handed bytes in hears on the main thread how the try that
// carried them went, a refusal stays readable, is told and is written by a
// later write, and nothing waiting is lost at the end.

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/RunLoop.h"
#include "support/foundation/FailingIo.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using fnd::BackgroundFileWriter;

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
    BackgroundFileWriter writer;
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

// A file that needs more than the plain replacement brings its own save; the
// order is that of the paths, and each caller hears the try that carried its
// bytes, its own or the newer one that took their place.
TEST_F(BackgroundFileWriterTest, PathsKeepTheirOrderAndEveryoneHearsTheTryThatCarriedTheirBytes)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, released = false;
    std::vector<std::string> ran;            // on the writer's thread, read once all is told
    std::map<std::string, std::string> heard;
    auto save = [&](const std::string&, const std::string& bytes, std::string& error) {
        EXPECT_FALSE(fnd::RunLoop::isMainThread());
        std::unique_lock lock(mutex);
        if (bytes == "a1") {
            started = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        }
        ran.push_back(bytes);
        if (bytes != "a3") return true;
        error = "no space left";
        return false;
    };
    auto done = [&](const std::string& name) {
        return [&, name](const std::string& error) {
            EXPECT_TRUE(fnd::RunLoop::isMainThread());
            heard[name] = error.empty() ? "saved" : error;
        };
    };
    BackgroundFileWriter writer;   // after what its save and its callers reach: it ends first

    writer.write("a", "a1", done("a1"), save);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return started; }));
    }
    writer.write("b", "b1", done("b1"), save);
    writer.write("a", "a2", done("a2"), save);
    writer.write("b", "b2", done("b2"), save);
    writer.write("a", "a3", done("a3"), save);
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    // Not drain: it would try the refused "a3" once more.
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return heard.size() == 5; }, 20));

    EXPECT_EQ(ran, (std::vector<std::string>{"a1", "b2", "a3"})) << "b waited first; of each path's waiting bytes the newest";
    EXPECT_EQ(heard, (std::map<std::string, std::string>{
                         {"a1", "saved"}, {"b1", "saved"}, {"b2", "saved"}, {"a2", "no space left"}, {"a3", "no space left"}}));
    EXPECT_EQ(writer.failure("a"), "no space left");
    EXPECT_EQ(writer.take("a"), "a3");
}

// One refusal is one word to each caller that waits for it: on a turn of
// the main loop, or before a drain there returns; newer bytes with a caller
// of their own take the telling over.
TEST_F(BackgroundFileWriterTest, ARefusedWriteStaysReadableIsToldAndLandsWithTheNextWrite)
{
    BackgroundFileWriter writer;
    std::vector<std::string> told;
    auto hear = [&](const std::string& who) {
        return [&, who](const std::string& error) {
            EXPECT_TRUE(fnd::RunLoop::isMainThread());
            told.push_back(who + ": " + error);
        };
    };
    fnd::SetWriteFunctionForTesting(&fndtest::DiskFullWrite);
    writer.write(a, "kept", hear("first"));
    ASSERT_TRUE(heard([&] { return told.size() == 1; }));
    EXPECT_NE(told[0].find("first: "), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("No space left on device"), std::string::npos) << told[0];
    EXPECT_EQ(writer.pending(a), "kept");
    EXPECT_NE(writer.failure(a).find("No space left on device"), std::string::npos) << writer.failure(a);
    EXPECT_EQ(OnDisk(a), "<none>");

    writer.write(a, "kept too", hear("second"));
    ASSERT_TRUE(heard([&] { return told.size() == 2; }));
    EXPECT_EQ(told[1].find("second: "), 0u) << told[1];
    EXPECT_NE(told[1].find("No space left on device"), std::string::npos) << told[1];

    fnd::SetWriteFunctionForTesting(nullptr);
    writer.write(b, "other");
    writer.drain();
    EXPECT_EQ(OnDisk(a), "kept too") << "tried again with the next write";
    EXPECT_EQ(OnDisk(b), "other");
    EXPECT_EQ(told, (std::vector<std::string>{told[0], told[1], "second: "}))
        << "told before drain returns; \"first\" heard its refusal and no more";
    EXPECT_EQ(writer.failure(a), "");
}

TEST_F(BackgroundFileWriterTest, ATakenFileIsNotWrittenAndWhatWaitsAtTheEndIsWritten)
{
    {
        BackgroundFileWriter writer;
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

TEST_F(BackgroundFileWriterTest, TheLastOfABurstLandsBeforeTheWriterEnds)
{
    std::string error;
    {
        BackgroundFileWriter writer;
        writer.write(sandbox.home() + "/missing/x", "x", [&](const std::string& e) { error = e; });
        writer.drain();
        EXPECT_NE(error.find("missing/x"), std::string::npos) << "the refusal names the file: " << error;
        for (char c = 'a'; c <= 'e'; ++c) writer.write(a, std::string(3, c));
    }
    EXPECT_EQ(OnDisk(a), "eee");
}

} // namespace
