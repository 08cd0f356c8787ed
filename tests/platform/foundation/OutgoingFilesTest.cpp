// Files handed to other programs wait a day, then go at the next start:
// only what is old, and never anything a link in there points at. A program
// that cannot take the home's path gets a folder of the user's alone
// elsewhere, which goes after a day too.

#include "platform/foundation/FileManager.h"
#include "platform/foundation/OutgoingFiles.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

namespace {

using fnd::FileManager;

// Sets the item's change time `seconds` back (the item itself, not a link's target).
void Age(const std::string& path, int64_t seconds)
{
    const timespec then{std::time(nullptr) - seconds, 0};
    const timespec times[2] = {then, then};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(OutgoingFiles, WhatWaitedLongerThanADayGoesAndNothingElse)
{
    fndtest::TemporarySandbox sandbox;
    const auto old = fnd::MakeOutgoingFolder("export"), fresh = fnd::MakeOutgoingFolder("mail");
    ASSERT_TRUE(old && fresh);
    EXPECT_NE(*old, *fresh);
    struct stat st{};
    ASSERT_EQ(stat(old->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "for the user alone";
    sandbox.writeFile("tmp/outgoing/" + fnd::LastPathComponent(*old) + "/song.m4a", "audio");
    sandbox.writeFile("tmp/outgoing/" + fnd::LastPathComponent(*fresh) + "/song.mid", "midi");
    // A link left in there, old itself, to the user's own song.
    const std::string own = sandbox.writeFile("Documents/own.mid", "mine");
    const std::string link = fnd::OutgoingFolderPath() + "/link";
    ASSERT_EQ(symlink(sandbox.documents().c_str(), link.c_str()), 0);
    Age(*old, fnd::kOutgoingFilesKeepSeconds + 60);
    Age(link, fnd::kOutgoingFilesKeepSeconds + 60);
    Age(*fresh, fnd::kOutgoingFilesKeepSeconds - 60);

    fnd::RemoveStaleOutgoingFiles();
    EXPECT_FALSE(FileManager::fileExists(*old));
    EXPECT_FALSE(FileManager::fileExists(link));
    EXPECT_TRUE(FileManager::fileExists(*fresh + "/song.mid"));
    EXPECT_TRUE(FileManager::fileExists(own));
}

TEST(OutgoingFiles, AFolderWhoseHomePathWillNotDoIsMadeElsewhereForTheUserAloneAndGoesAfterADay)
{
    fndtest::TemporarySandbox sandbox;
    const auto outsideTheHome = [&](const std::string& path) { return path.find(sandbox.home()) == std::string::npos; };
    std::string error;
    const auto old = fnd::MakeOutgoingFolder("mail", outsideTheHome, &error);
    const auto fresh = fnd::MakeOutgoingFolder("mail", outsideTheHome, &error);
    ASSERT_TRUE(old && fresh) << error;
    EXPECT_NE(*old, *fresh);
    EXPECT_TRUE(outsideTheHome(*old)) << *old;
    EXPECT_EQ(fnd::LastPathComponent(*old).rfind("orvanta-outgoing-mail-", 0), 0u) << *old;
    struct stat st{};
    ASSERT_EQ(lstat(old->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "for the user alone";
    // Where the home's path does, the folder is made there.
    const auto inTheHome = fnd::MakeOutgoingFolder("mail", [](const std::string&) { return true; }, &error);
    ASSERT_TRUE(inTheHome);
    EXPECT_EQ(fnd::DeletingLastPathComponent(*inTheHome), std::filesystem::canonical(fnd::OutgoingFolderPath()).string());

    Age(*old, fnd::kOutgoingFilesKeepSeconds + 60);
    fnd::RemoveStaleOutgoingFiles();
    EXPECT_FALSE(FileManager::fileExists(*old));
    EXPECT_TRUE(FileManager::fileExists(*fresh));
    FileManager::removeItem(*fresh);
}

} // namespace
