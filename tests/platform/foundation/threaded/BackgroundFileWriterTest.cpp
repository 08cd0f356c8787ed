// Saves handed to the background writer: while one is written, those waiting
// for the same file give way to the newest, files keep the order they came
// in, everyone who handed one in hears how the save that carried it went,
// and nothing handed in is lost when the writer ends.

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "support/foundation/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using fnd::BackgroundFileWriter;

TEST(BackgroundFileWriter, SavesWaitingForAFileGiveWayToItsNewestAndEveryoneHearsHowItWent)
{
    BackgroundFileWriter writer;
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, released = false;
    std::vector<std::string> ran;            // written on the writer's thread, read after finishPendingSaves
    std::map<std::string, std::string> heard;
    auto save = [&](const std::string& name, bool works) {
        return [&, name, works](std::string& error) {
            EXPECT_FALSE(fnd::RunLoop::isMainThread());
            ran.push_back(name);
            if (!works) error = "no space left";
            return works;
        };
    };
    auto done = [&](const std::string& name) {
        return [&, name](const std::string& error) { heard[name] = error.empty() ? "saved" : error; };
    };

    writer.save("a", [&](std::string&) {
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
        ran.push_back("a1");
        return true;
    }, done("a1"));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return started; }));
    }
    writer.save("b", save("b1", true), done("b1"));
    writer.save("a", save("a2", true), done("a2"));
    writer.save("b", save("b2", true), done("b2"));
    writer.save("a", save("a3", false), done("a3"));
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    writer.finishPendingSaves();

    EXPECT_EQ(ran, (std::vector<std::string>{"a1", "b2", "a3"})) << "b waited first; of each file's waiting saves the newest";
    EXPECT_EQ(heard, (std::map<std::string, std::string>{
                         {"a1", "saved"}, {"b1", "saved"}, {"b2", "saved"}, {"a2", "no space left"}, {"a3", "no space left"}}));
}

TEST(BackgroundFileWriter, WhatWaitsIsWrittenBeforeTheWriterEnds)
{
    std::string error;
    const std::string folder = fndtest::MakeTemporaryFolder("orvanta-writer", &error);
    ASSERT_FALSE(folder.empty()) << error;
    {
        BackgroundFileWriter writer;
        for (char c = 'a'; c <= 'e'; ++c) writer.writeAtomically(folder + "/settings.plist", std::string(3, c));
        writer.writeAtomically(folder + "/missing/x", "x", [&](const std::string& e) { error = e; });
    }
    std::string bytes;
    ASSERT_TRUE(fnd::ReadWholeFile(folder + "/settings.plist", bytes));
    EXPECT_EQ(bytes, "eee");
    EXPECT_NE(error.find("missing/x"), std::string::npos) << error;
    fnd::FileManager::removeItem(folder, nullptr);
}

} // namespace
