/*
 * Checks where a program keeps its own files and how it finds its resources, its translated text
 * and its printed notices. The home folder is picked from the arguments and the environment, and
 * the folders below it come from that choice. The home, the localization table and the notices
 * presented are state shared by the whole process, so a test sets or clears what it needs before
 * it checks. Tests that touch files work inside a temporary sandbox and build their expected paths
 * from its home.
 */
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/LocalNotifications.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"
#include "support/foundation/ScopedEnvironment.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <optional>

using fnd::FileManager;
using fnd::Sandbox;

using ScopedEnv = fndtest::ScopedEnvironment;

TEST(Sandbox, TheHomeComesFromTheCommandLineThenTheEnvironment)
{
    fndtest::TemporarySandbox sandbox;
    const std::string t = sandbox.home();
    // One row is a pair of environment values, an argument list and the home expected from them;
    // nullopt stands for a variable that is not given.
    struct Case {
        std::optional<std::string> orvantaHome, xdgDataHome;
        std::vector<std::string> args;
        std::string expected;
    };
    // The sources rank as --home, ORVANTA_HOME, XDG_DATA_HOME, then HOME. The first two are taken
    // as they are, while XDG_DATA_HOME gains "/orvanta" and HOME gains "/.local/share/orvanta". A
    // trailing slash is dropped, so "/cli2/" gives "/cli2". A last "--home" without a value is
    // passed over, and an empty variable counts like one that is not set.
    const Case cases[] = {
        {t + "/o", t + "/x", {"prog", "--home", t + "/cli"}, t + "/cli"},
        {t + "/o", t + "/x", {"prog", "--home=" + t + "/cli2/"}, t + "/cli2"},
        {t + "/o", t + "/x", {"prog", "song.mid"}, t + "/o"},
        {std::nullopt, t + "/x", {"prog", "--home"}, t + "/x/orvanta"},
        {std::nullopt, std::nullopt, {"prog"}, t + "/h/.local/share/orvanta"},
        {"", "", {"prog"}, t + "/h/.local/share/orvanta"},
    };
    ScopedEnv home("HOME", t + "/h");
    for (const Case& c : cases) {
        ScopedEnv o("ORVANTA_HOME", c.orvantaHome), x("XDG_DATA_HOME", c.xdgDataHome);
        // The pointers borrow the text of c.args, which outlives the call to configure.
        std::vector<const char*> argv;
        for (const auto& a : c.args) argv.push_back(a.c_str());
        // The home is process-wide, so the one left by the row before is cleared first.
        Sandbox::setHome("");
        Sandbox::configure(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(Sandbox::homePath(), c.expected);
    }
    // A relative home is taken from the working folder at start.
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(t.c_str()), 0);
    const char* relative[] = {"prog", "--home", "rel"};
    Sandbox::configure(3, relative);
    // Going back before the home is read shows that configure had already made "rel" absolute;
    // resolving it later would give a path below cwd.
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(Sandbox::homePath(), t + "/rel");
    Sandbox::setHome(t);
}

TEST(Sandbox, ItsFoldersAreMadeOnFirstUse)
{
    fndtest::TemporarySandbox sandbox;
    std::string fresh = sandbox.home() + "/fresh";
    // Choosing a home creates nothing: the folder is still absent on the next line, and the three
    // getters below make their own folders.
    Sandbox::setHome(fresh);
    EXPECT_FALSE(FileManager::fileExists(fresh));
    EXPECT_EQ(Sandbox::documentsPath(), fresh + "/Documents");
    EXPECT_EQ(Sandbox::preferencesPath(), fresh + "/Library/Preferences");
    EXPECT_EQ(Sandbox::tmpPath(), fresh + "/tmp");
    for (const char* folder : {"/Documents", "/Library/Preferences", "/tmp"})
        EXPECT_TRUE(FileManager::isDirectory(fresh + folder)) << folder;
    Sandbox::setHome(sandbox.home());
}

TEST(Bundle, FindsResourcesByNameAndTypeAndNothingOutsideThem)
{
    fndtest::TemporarySandbox sandbox;
    sandbox.writeFile("res/help/index.htm", "<html>");
    sandbox.writeFile("res/Localizable.plist", "<plist/>");
    // The same name lies in both folders, and "generated" is listed first in the bundle, so its
    // copy is the one found.
    sandbox.writeFile("generated/images/play.png", "png");
    sandbox.writeFile("res/images/play.png", "older");
    fnd::Bundle bundle("org.example.test", "2.5", {sandbox.home() + "/generated", sandbox.home() + "/res"});
    EXPECT_EQ(bundle.pathForResource("index", "htm", "help"), sandbox.home() + "/res/help/index.htm");
    EXPECT_EQ(bundle.pathForResource("play", "png", "images"), sandbox.home() + "/generated/images/play.png");
    EXPECT_EQ(bundle.pathForResource("Localizable.plist", ""), sandbox.home() + "/res/Localizable.plist");
    // Without the "help" subfolder the lookup fails, because folders are not searched in depth.
    EXPECT_FALSE(bundle.pathForResource("index", "htm"));
    EXPECT_FALSE(bundle.pathForResource("help", ""));            // a folder is no resource
    EXPECT_FALSE(bundle.pathForResource("../res/Localizable", "plist", "help"));
    EXPECT_EQ(bundle.identifier(), "org.example.test");

    const fnd::Bundle& main = fnd::Bundle::main();
    EXPECT_EQ(main.identifier(), "org.orvanta.Orvanta");
    EXPECT_EQ(main.version(), "1.0");
    // This has to be fatal, since back() below needs at least one folder.
    ASSERT_FALSE(main.resourceFolders().empty());
    EXPECT_TRUE(FileManager::isDirectory(main.resourceFolders().back())) << main.resourceFolders().back();
}

TEST(Localized, GivesTheTablesTextElseTheKey)
{
    fndtest::TemporarySandbox sandbox;
    std::string table = sandbox.home() + "/Localizable.plist";
    ASSERT_TRUE(fnd::WritePropertyListFile(
        table, fnd::Value::Dictionary{{"OK", "OK"}, {"when_song_ends_explanation", "What happens at the end."}, {"n", 3}}));
    fnd::LoadLocalizationTable(table);
    EXPECT_EQ(fnd::Localized("when_song_ends_explanation"), "What happens at the end.");
    EXPECT_EQ(fnd::Localized("Delay playback."), "Delay playback.");
    EXPECT_EQ(fnd::Localized("n"), "n");      // a value that is no text is no translation
    // Loading a file that does not exist empties the table, so a key translated before comes back
    // as itself.
    fnd::LoadLocalizationTable(sandbox.home() + "/none.plist");
    EXPECT_EQ(fnd::Localized("when_song_ends_explanation"), "when_song_ends_explanation");
}

TEST(LocalNotifications, PresentedOnesAreRecordedAndPrintedUntilCancelled)
{
    // The record is static and may hold notices of earlier tests.
    fnd::LocalNotifications::cancelAll();
    ::testing::internal::CaptureStdout();
    fnd::LocalNotifications::presentNow("Song ended");
    fnd::LocalNotifications::presentNow("Next song");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "notification: Song ended\nnotification: Next song\n");
    EXPECT_EQ(fnd::LocalNotifications::presented(), (std::vector<std::string>{"Song ended", "Next song"}));
    fnd::LocalNotifications::cancelAll();
    EXPECT_TRUE(fnd::LocalNotifications::presented().empty());
}
