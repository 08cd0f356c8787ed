// What `cmake --install` puts in place: the program, its resources where it
// looks for them, the desktop entry (valid for the desktop's tools) and the
// icon; the installed program draws the same main screen as the built one.

#include "support/e2e/DesktopSession.h"
#include "support/soundbank/InstalledBanks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

TEST(InstallTest, TheDesktopEntryIsValid)
{
    if (!Shell("command -v desktop-file-validate >/dev/null")) GTEST_SKIP() << "desktop-file-validate is not installed";
    EXPECT_TRUE(Shell("desktop-file-validate '" ORV_SOURCE_DIR "/resources/orvanta.desktop'"));
}

TEST(InstallTest, TheInstalledProgramFindsItsResources)
{
    char folder[] = "/tmp/orvanta-install-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const fs::path prefix = fs::path(folder) / "prefix";
    ASSERT_TRUE(Shell("'" ORV_CMAKE "' --install '" ORV_BUILD_DIR "' --prefix '" + prefix.string() + "' >/dev/null"));
    for (const char* file : {"bin/orvanta", "share/orvanta/resources/Localizable.plist",
                             "share/orvanta/resources/ORV_iOS_Help.htm", "share/orvanta/resources/fonts/fonts.conf",
                             "share/orvanta/resources/512x512_original.png", "share/applications/orvanta.desktop",
                             "share/icons/hicolor/256x256/apps/orvanta.png"})
        EXPECT_TRUE(fs::exists(prefix / file)) << file;
    EXPECT_FALSE(fs::exists(prefix / "share/orvanta/resources/orvanta.desktop"));

    // Headless pictures of both, each from a home of its own.
    auto picture = [&](const std::string& program, const char* name) {
        const fs::path out = fs::path(folder) / name;
        fs::create_directories(out);
        const std::string command = "SDL_AUDIODRIVER=dummy ORV_DEFAULT_BANK='" + std::string(soundbank::kTimGM6mbBank) + "' '" +
                                    program + "' --home '" + (out / "home").string() +
                                    "' --png '" + out.string() + "' >/dev/null 2>&1";
        EXPECT_TRUE(Shell(command)) << command;
        return e2e::ReadPNG((out / "window0.png").string());
    };
    const auto built = picture(e2e::OrvantaProgram(), "built");
    const auto installed = picture((prefix / "bin/orvanta").string(), "installed");
    ASSERT_TRUE(built && installed);
    EXPECT_EQ(e2e::CountDifferentPixels(*built, *installed, 0), 0u);
    fs::remove_all(folder);
}

} // namespace
