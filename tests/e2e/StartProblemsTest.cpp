// The real `orvanta` where what it starts on cannot be used: a sound output
// that does not open is said as that, over the main screen, and the chosen
// sound bank stays chosen; a home it cannot write is said in a window with
// the path and the reason (and on standard error), which OK closes.

#include "support/e2e/DesktopSession.h"
#include "support/e2e/ProgramFiles.h"
#include "support/soundbank/InstalledBanks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using e2e::DesktopSession;

class StartProblemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
        root = desktop.folder();
    }

    DesktopSession desktop;
    fs::path root;
};

// A home with a sound bank of its own in Documents, chosen in the settings.
void WriteHomeWithChosenBank(const fs::path& home)
{
    fs::create_directories(home / "Documents");
    fs::copy_file(soundbank::kTimGM6mbBank, home / "Documents/Chosen.sf2");
    e2e::WriteSettings(home, {{"SelectedDLSFile", fnd::Value(int64_t(1))}});
}

int64_t SavedBankChoice(const fs::path& home)
{
    const auto stored = e2e::ReadSettings(home);
    return stored && stored->count("SelectedDLSFile") ? stored->at("SelectedDLSFile").toInteger(-1) : -1;
}

TEST_F(StartProblemsTest, ASoundOutputThatDoesNotOpenIsSaidAndTheChosenBankStaysChosen)
{
    if (!fs::exists(soundbank::kTimGM6mbBank)) GTEST_SKIP() << soundbank::kTimGM6mbBank << " is not installed";
    // SDL's disk driver cannot open a file in a folder that is not there, on any machine.
    const std::vector<std::string> noOutput{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (root / "gone/played.raw").string()};
    const fs::path home = root / "home", reference = root / "reference-home";
    WriteHomeWithChosenBank(home);
    WriteHomeWithChosenBank(reference);
    const auto expected = desktop.headlessPicture({"--home", reference}, {.environment = noOutput});
    ASSERT_TRUE(expected);

    auto program = desktop.start({"--home", home}, e2e::OrvantaProgram(), noOutput);
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    desktop.expectShows(*window, *expected);
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
    EXPECT_EQ(SavedBankChoice(home), 1) << "a silent output is no fault of the bank\n" << program.output();
}

// A home that cannot be written, as one remounted read-only after use: `orvanta` run by a
// script that mounts the home read-only in a mount namespace of its own, which holds for
// root too. Where no such namespace can be made here, the lock file is a folder, which
// fails the same way (the folder opens, the lock file does not) for any user.
class UnwritableHome {
public:
    UnwritableHome(DesktopSession& desktop, const fs::path& folder) : home(folder / "home")
    {
        fs::create_directories(home / "tmp");
        fs::create_directories(home / "Documents");
        std::ofstream(home / "tmp/orvanta.lock");
        const std::string readOnly = "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" \"$1\" && shift && ";
        if (desktop.run({"unshare", "-rm", "sh", "-c", readOnly + "! touch \"$0/tmp/orvanta.lock\" 2>/dev/null", home, home})) {
            const fs::path script = folder / "orvanta-on-a-read-only-home";
            std::ofstream(script) << "#!/bin/sh\nexec unshare -rm sh -c '" << readOnly << "exec \"$@\"' sh '" << home.string()
                                  << "' '" << e2e::OrvantaProgram() << "' \"$@\"\n";
            fs::permissions(script, fs::perms::owner_all);
            program = script.string();
            reason = std::strerror(EROFS);
            return;
        }
        fs::remove(home / "tmp/orvanta.lock");
        fs::create_directory(home / "tmp/orvanta.lock");
        reason = std::strerror(EISDIR);
    }

    fs::path home;
    std::string program = e2e::OrvantaProgram();  // takes orvanta's own arguments
    std::string reason;                           // why the lock file cannot be written
};

TEST_F(StartProblemsTest, AHomeThatCannotBeWrittenIsSaidInAWindowWithThePathAndTheReason)
{
    UnwritableHome unwritable(desktop, root);
    const std::string told = "cannot write \"" + (unwritable.home / "tmp/orvanta.lock").string() + "\": " + unwritable.reason;
    const auto expected = desktop.headlessPicture({"--home", unwritable.home}, {.program = unwritable.program, .exitStatus = 1});
    ASSERT_TRUE(expected);

    auto program = desktop.start({"--home", unwritable.home}, unwritable.program);
    const auto window = desktop.waitForWindow("Orvanta", 20);
    ASSERT_TRUE(window) << "no window says why\n" << program.output();
    desktop.expectShows(*window, *expected);
    EXPECT_NE(program.output().find("orvanta: " + told + "\n"), std::string::npos) << program.output();
    // The alert's OK, below the middle of the window.
    desktop.click(window->x + window->width / 2, window->y + window->height / 2 + 64);
    EXPECT_EQ(program.waitForExit(), 1) << program.output();
}

} // namespace
