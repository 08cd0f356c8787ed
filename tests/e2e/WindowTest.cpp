// The real `orvanta`'s window on a private X display: it carries the
// program's icon, refuses a size below the smallest its layout stays sound
// in, opens within a screen smaller than it, title bar and frame included,
// and on a high-density desktop
// (GDK_SCALE, or the X resource Xft.dpi) it opens that much larger, shows
// what the headless backend draws at that scale and takes clicks in points.

#include "platform/foundation/Bundle.h"
#include "support/e2e/DesktopSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using e2e::DesktopSession;

// Room for the iPad's window at twice its size.
constexpr int kLargeScreenWidth = 2560, kLargeScreenHeight = 1600;

class WindowTest : public ::testing::Test {
protected:
    explicit WindowTest(int width = DesktopSession::kScreenWidth, int height = DesktopSession::kScreenHeight)
        : desktop(width, height)
    {
    }
    void SetUp() override
    {
        if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
        root = desktop.folder();
    }

    // The window's geometry once it is `width` x `height` (the last one seen otherwise).
    e2e::WindowGeometry geometryOnceItIs(int width, int height, double seconds = 5)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        e2e::WindowGeometry last;
        do {
            if (auto w = desktop.waitForWindow("Orvanta", 1)) last = *w;
            if (last.width == width && last.height == height) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < until);
        return last;
    }

    void resize(const e2e::WindowGeometry& window, int width, int height)
    {
        desktop.run({"xdotool", "windowsize", window.id, std::to_string(width), std::to_string(height)});
    }

    // Starts the program and waits until the window shows the headless picture at the scale.
    void expectTheHeadlessPicture(const std::string& scale, const std::vector<std::string>& environment, int width,
                                  int height)
    {
        const auto expected = desktop.headlessPicture({"--home", root / "reference-home", "--scale", scale});
        ASSERT_TRUE(expected);
        EXPECT_EQ(expected->width, width);
        program = desktop.start({"--home", root / "home"}, e2e::OrvantaProgram(), environment);
        const auto window = desktop.waitForWindow("Orvanta");
        ASSERT_TRUE(window) << program.output();
        shown = *window;
        EXPECT_EQ(window->width, width);
        EXPECT_EQ(window->height, height);
        desktop.expectShows(*window, *expected);
    }

    DesktopSession desktop;
    fs::path root;
    e2e::ProgramRun program;
    e2e::WindowGeometry shown;
};

TEST_F(WindowTest, TheWindowRefusesASizeBelowItsMinimum)
{
    program = desktop.start({"--home", root / "home"});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    ASSERT_EQ(window->width, 1024);

    // The iPad's layouts need 690 x 519 points; a portrait window is 690 wide at least too.
    resize(*window, 500, 350);
    auto now = geometryOnceItIs(690, 519);
    EXPECT_EQ(now.width, 690);
    EXPECT_EQ(now.height, 519);
    resize(*window, 400, 900);
    now = geometryOnceItIs(690, 900);
    EXPECT_EQ(now.width, 690);
    EXPECT_EQ(now.height, 900);
    resize(*window, 800, 600);
    now = geometryOnceItIs(800, 600);
    EXPECT_EQ(now.width, 800) << "a larger size is taken";
    EXPECT_EQ(now.height, 600);
    EXPECT_TRUE(program.isRunning());
    program.signal(SIGTERM);
    EXPECT_TRUE(program.waitForExit());
}

// The task bar and the window switcher show the window's _NET_WM_ICON: the
// program's own icon, the one its desktop entry installs.
TEST_F(WindowTest, TheWindowCarriesTheProgramsIcon)
{
    if (!desktop.run({"xprop", "-version"})) GTEST_SKIP() << "xprop is not installed (scripts/install-deps installs it)";
    const auto path = fnd::Bundle::main().iconPath();
    ASSERT_TRUE(path);
    const auto icon = e2e::ReadPNG(*path);
    ASSERT_TRUE(icon);
    program = desktop.start({"--home", root / "home"});
    const auto window = desktop.waitForWindow("Orvanta");
    ASSERT_TRUE(window) << program.output();
    // Width, height, then the pixels row by row as 0xAARRGGBB: the middle one.
    const int middle = 2 + icon->height / 2 * icon->width + icon->width / 2;
    const auto shown = desktop.run({"xprop", "-id", window->id, "-notype", "-f", "_NET_WM_ICON", "32c",
                                    "=$0 $1 $" + std::to_string(middle) + "\n", "_NET_WM_ICON"});
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, "_NET_WM_ICON=" + std::to_string(icon->width) + " " + std::to_string(icon->height) + " " +
                          std::to_string(0xff000000u | icon->at(icon->width / 2, icon->height / 2)) + "\n");
    program.signal(SIGTERM);
    EXPECT_TRUE(program.waitForExit(10));
}

class LargeScreenWindowTest : public WindowTest {
protected:
    LargeScreenWindowTest() : WindowTest(kLargeScreenWidth, kLargeScreenHeight) {}
};

TEST_F(LargeScreenWindowTest, AtGdkScale2TheWindowIsTwiceAsLargeAndTakesClicksInPoints)
{
    expectTheHeadlessPicture("2", {"GDK_SCALE=2"}, 2048, 1536);
    if (HasFatalFailure() || !program.isRunning()) return;
    // The Lyrics tab, 684 x 746 points on the iPad's window: its black lyrics area shows (150 x 250).
    desktop.click(shown.x + 2 * 684, shown.y + 2 * 746);
    auto lyrics = [&](const e2e::ScreenImage& shot) { return shot.width > 0 && shot.at(shown.x + 2 * 150, shown.y + 2 * 250) == 0; };
    EXPECT_TRUE(lyrics(desktop.waitForScreen(lyrics))) << "the click at twice the points reached the tab";
    program.signal(SIGTERM);
    EXPECT_TRUE(program.waitForExit());
}

TEST_F(LargeScreenWindowTest, TheDesktopsFontResolutionGivesTheScale)
{
    if (!desktop.run({"xrdb", "-version"})) GTEST_SKIP() << "xrdb is not installed (scripts/install-deps installs it)";
    // The dpi over 96, in quarter steps: GNOME's Large Text is 120.
    const struct {
        const char* dpi;
        const char* scale;
        int width, height;
    } cases[] = {{"144", "1.5", 1536, 1152}, {"120", "1.25", 1280, 960}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        const fs::path resources = root / (std::string("resources-") + c.dpi);
        std::ofstream(resources) << "Xft.dpi: " << c.dpi << "\n";
        ASSERT_TRUE(desktop.run({"xrdb", "-merge", resources.string()}));
        expectTheHeadlessPicture(c.scale, {"GDK_SCALE="}, c.width, c.height);
        program.signal(SIGTERM);
        EXPECT_TRUE(program.waitForExit());
    }
}

// Where the window and the frame its window manager puts around it stand on the screen.
struct Framed {
    e2e::WindowGeometry window;
    int left = 0, right = 0, top = 0, bottom = 0;   // the frame's sides
};

std::optional<Framed> FramedWindow(DesktopSession& desktop)
{
    Framed f;
    const auto window = desktop.waitForWindow("Orvanta", 1);
    const auto extents = window ? desktop.run({"xprop", "-id", window->id, "-notype", "_NET_FRAME_EXTENTS"}) : std::nullopt;
    if (!extents || std::sscanf(extents->c_str(), "_NET_FRAME_EXTENTS = %d, %d, %d, %d", &f.left, &f.right, &f.top, &f.bottom) != 4)
        return std::nullopt;
    f.window = *window;
    return f;
}

bool FitsOnScreen(const Framed& f, int width, int height)
{
    const e2e::WindowGeometry& w = f.window;
    return w.x - f.left >= 0 && w.y - f.top >= 0 && w.x + w.width + f.right <= width && w.y + w.height + f.bottom <= height;
}

// A screen too small for the pad's window at the desktop's scale: the window
// opens on it whole, its title bar and frame included, no smaller than its
// layout's minimum (690 x 519 points), laid out to its size (the toolbar at
// its bottom shows), as the desktop's programs open.
TEST(FirstWindowTest, TheWindowOpensWithinAScreenSmallerThanItFrameAndAll)
{
    const struct {
        const char* name;
        int width, height;
        const char* dpi;        // Xft.dpi, none when null
        const char* gdkScale;   // GDK_SCALE
        int scale;              // pixels per point, in quarters
    } cases[] = {{"1366 x 768", 1366, 768, nullptr, "", 4},
                 {"1920 x 1080 at Xft.dpi 144", 1920, 1080, "144", "", 6},
                 {"1920 x 1200 at GDK_SCALE=2", 1920, 1200, nullptr, "2", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopSession desktop(c.width, c.height);
        if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
        if (!desktop.startWindowManager()) GTEST_SKIP() << desktop.whyNotReady();
        if (!desktop.run({"xrdb", "-version"})) GTEST_SKIP() << "xrdb is not installed (scripts/install-deps installs it)";
        const fs::path root = desktop.folder();
        if (c.dpi) {
            std::ofstream(root / "resources") << "Xft.dpi: " << c.dpi << "\n";
            ASSERT_TRUE(desktop.run({"xrdb", "-merge", (root / "resources").string()}));
        }
        auto program = desktop.start({"--home", root / "home"}, e2e::OrvantaProgram(), {std::string("GDK_SCALE=") + c.gdkScale});
        // Read until it fits: the window manager takes its time over a size and place asked for.
        std::optional<Framed> framed;
        desktop.waitForScreen([&](const e2e::ScreenImage&) {
            framed = FramedWindow(desktop);
            return framed && FitsOnScreen(*framed, c.width, c.height);
        });
        ASSERT_TRUE(framed) << program.output();
        const e2e::WindowGeometry& w = framed->window;
        if (!FitsOnScreen(*framed, c.width, c.height)) {
            ADD_FAILURE() << w.width << " x " << w.height << " at " << w.x << ", " << w.y << " in a frame of " << framed->left << ", "
                          << framed->right << ", " << framed->top << ", " << framed->bottom;
            continue;
        }
        EXPECT_GE(w.width * 4, 690 * c.scale);
        EXPECT_GE(w.height * 4, 519 * c.scale);
        // The toolbar's grey at the window's bottom, left of its Help.
        auto toolbar = [&](const e2e::ScreenImage& screen) { return e2e::IsGrey(screen.at(w.x + 2, w.y + w.height - 2), 200, 12); };
        EXPECT_TRUE(toolbar(desktop.waitForScreen(toolbar))) << "the toolbar shows";
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(), 0) << program.output();
    }
}

} // namespace
