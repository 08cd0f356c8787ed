// The linked account is kept where only the user can read it, replaced
// whole, and a damaged or planted file is not taken for an account.

#include "platform/cloud/WebDavAccount.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link reports its own mode and not its target's. The mask drops the file type: a
// regular file's 0100600 becomes 0600. A missing path gives 0, which matches none of the modes
// expected here.
mode_t ModeOf(const std::string& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class WebDavAccountFileTest : public ::testing::Test {
protected:
    fndtest::TemporarySandbox sandbox;
    const std::string path = sandbox.home() + "/Library/WebDAV/Account.plist";
    // The password holds characters with a meaning in XML, which must survive being written and
    // read back.
    const cloud::WebDavAccount account{"https://files.example.com/dav/", "mia", "s3cret & <more>"};
};

TEST_F(WebDavAccountFileTest, IsWrittenForTheUserAloneAndReadBack)
{
    ASSERT_TRUE(cloud::SaveAccount(path, account));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ModeOf(fnd::DeletingLastPathComponent(path)), 0700u);
    EXPECT_EQ(cloud::LoadAccount(path), account);

    // Replacing keeps the mode, even over a file someone widened.
    chmod(path.c_str(), 0644);
    ASSERT_TRUE(cloud::SaveAccount(path, {account.server, "noah", "other"}));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(cloud::LoadAccount(path)->user, "noah");
    // One entry means the replacement left no temporary file beside the account.
    EXPECT_EQ(fnd::FileManager::contentsOfDirectory(fnd::DeletingLastPathComponent(path))->size(), 1u);

    // A password the secret store keeps is not written, and the file says where it is.
    cloud::WebDavAccount stored = account;
    stored.passwordInSecretStore = true;
    ASSERT_TRUE(cloud::SaveAccount(path, stored));
    std::string text;
    ASSERT_TRUE(fnd::ReadWholeFile(path, text));
    // Looks for the plain start of the password only, because the full text with its & and < could
    // be stored escaped and so be missed.
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    EXPECT_EQ(cloud::LoadAccount(path), (cloud::WebDavAccount{account.server, account.user, "", true}));

    EXPECT_TRUE(cloud::RemoveAccount(path));
    EXPECT_FALSE(fnd::FileManager::fileExists(path));
    EXPECT_EQ(cloud::LoadAccount(path), std::nullopt);
    // Removing an account that is already gone counts as success.
    EXPECT_TRUE(cloud::RemoveAccount(path));
}

TEST_F(WebDavAccountFileTest, AFileOthersCanReadIsNarrowedBeforeItIsRead)
{
    ASSERT_TRUE(cloud::SaveAccount(path, account));
    chmod(path.c_str(), 0644);
    // Nothing is saved between the chmod and the mode check, so loading itself has to narrow the
    // file.
    EXPECT_EQ(cloud::LoadAccount(path), account);
    EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(WebDavAccountFileTest, DamagedIncompleteOrLinkedFilesAreNoAccount)
{
    const std::string folder = fnd::DeletingLastPathComponent(path);
    ASSERT_TRUE(fnd::FileManager::createDirectory(folder, true));
    // In order: text that does not parse, an array where a dictionary belongs, a missing password,
    // a server that is not http(s), and an empty user.
    const char* bodies[] = {
        "not a property list",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Server</key><string>https://h/</string>"
        "<key>User</key><string>mia</string></dict></plist>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Server</key><string>ftp://h/</string>"
        "<key>User</key><string>mia</string><key>Password</key><string>p</string></dict></plist>",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Server</key><string>https://h/</string>"
        "<key>User</key><string></string><key>Password</key><string>p</string></dict></plist>",
    };
    for (const char* body : bodies) {
        ASSERT_TRUE(fnd::WriteFileAtomically(path, body));
        EXPECT_EQ(cloud::LoadAccount(path), std::nullopt) << body;
    }

    // A link in the account's place is not followed, whatever it points at.
    const std::string elsewhere = sandbox.tmp() + "/planted.plist";
    // The link's target is a valid account, so only the link itself can be the reason for finding
    // none.
    ASSERT_TRUE(cloud::SaveAccount(elsewhere, account));
    // symlink() fails if the name exists, and the last body still lies there.
    unlink(path.c_str());
    ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0);
    EXPECT_EQ(cloud::LoadAccount(path), std::nullopt);
}

} // namespace
