// Unique names skip every taken candidate and stay in their folder; typed
// names are cleaned so that they name one visible item.

#include "util/FileNameValidation.h"
#include "util/SandboxPaths.h"

#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

namespace {

TEST(SandboxPathsTest, FoldersLieInTheSandbox)
{
    fndtest::TemporarySandbox sandbox;
    EXPECT_EQ(DocumentsDirectoryPath(), sandbox.documents());
    EXPECT_EQ(PreferencesDirectoryPath(), sandbox.preferences());
}

TEST(SandboxPathsTest, UniquePathTakesTheFirstFreeCandidate)
{
    fndtest::TemporarySandbox sandbox;
    const std::string docs = sandbox.documents();
    // Free: unchanged.
    EXPECT_EQ(MakeUniqueFilePath(docs + "/Song.mid", "-"), docs + "/Song.mid");
    sandbox.writeFile("Documents/Song.mid", "x");
    EXPECT_EQ(MakeUniqueFilePath(docs + "/Song.mid", "-"), docs + "/Song-1.mid");
    sandbox.writeFile("Documents/Song-1.mid", "x");
    EXPECT_EQ(MakeUniqueFilePath(docs + "/Song.mid", "-"), docs + "/Song-2.mid");
    EXPECT_EQ(MakeUniqueFilePath(docs + "/Song.mid", " "), docs + "/Song 1.mid");
    // No extension: every candidate ends in a dot, even a free one.
    EXPECT_EQ(MakeUniqueFilePath(docs + "/Folder", "-"), docs + "/Folder.");
    sandbox.writeFile("Documents/Folder.", "x");
    EXPECT_EQ(MakeUniqueFilePath(docs + "/Folder", "-"), docs + "/Folder-1.");
}

TEST(SandboxPathsTest, TypedNamesNeverLeaveTheirFolder)
{
    struct Case {
        const char* name;
        const char* path;  // null: refused
    } cases[] = {
        {"Song.mid", "/d/Song.mid"}, {"..", nullptr}, {".", nullptr}, {"", nullptr},
        {"../up.mid", nullptr},      {"a/b", nullptr}, {"..hidden", "/d/..hidden"},
    };
    for (const auto& c : cases) {
        auto path = PathInFolder("/d", c.name);
        if (c.path) {
            ASSERT_TRUE(path.has_value()) << c.name;
            EXPECT_EQ(*path, c.path);
        } else {
            EXPECT_FALSE(path.has_value()) << c.name;
        }
    }
    EXPECT_FALSE(PathInFolder("/d", std::string("a\0b", 3)).has_value());
}

TEST(FileNameValidationTest, ColonsSlashesAndALeadingDotAreReplaced)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {".my:song/one.mid", "-my-song-one.mid"},  // the second dot stays
        {"", ""},
        {"..", "-."},  // can no longer name the parent folder
        {"/", "-"},
        {"a::b", "a--b"},
        {"Plain", "Plain"},
    };
    for (const auto& c : cases) {
        std::string name = c.in;
        MyValidateFilenameWithReplacementString(name, "-");
        EXPECT_EQ(name, c.out) << c.in;
    }
    // A replacement holding what it replaces does not loop.
    std::string name = "a:b";
    MyValidateFilenameWithReplacementString(name, "::");
    EXPECT_EQ(name, "a::b");
}

} // namespace
