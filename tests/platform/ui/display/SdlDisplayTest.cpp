// What the SDL window shows on an X display is the composed window, pixel
// for pixel, and a frame uploads only what changed. Runs on a private Xvfb
// started here; skipped where there is none.

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros (Bool, None, Status) would rename what the headers above declare.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

extern char** environ;

// The X and D-Bus client libraries SDL loads keep a few blocks for the life
// of the process, and fontconfig its patterns: not leaks of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libSDL2\n";
}

namespace {

const bool kProjectFonts = [] {
    setenv("FONTCONFIG_FILE", ORV_SOURCE_DIR "/resources/fonts/fonts.conf", 0);
    return true;
}();

// Xvfb on a display it picks itself (-displayfd), ended with the test.
class PrivateXvfb {
public:
    PrivateXvfb()
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                              nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&mPid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) mPid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // Read up to the newline: Xvfb writes it apart and ends if it cannot.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (mPid && number.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1)
            number += c;
        close(fds[0]);
        if (number.find('\n') != std::string::npos) mDisplay = ":" + number.substr(0, number.find('\n'));
    }
    ~PrivateXvfb()
    {
        if (mPid) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    const std::string& display() const { return mDisplay; }

private:
    pid_t mPid = 0;
    std::string mDisplay;
};

// One X display for the whole program: SDL stays connected to it from the
// first test on (so the leak checker can name what the X libraries keep),
// and a display that went away under it would end the process.
std::optional<std::string> OpenDisplay()
{
    static PrivateXvfb xvfb;
    static std::optional<std::string> failure = []() -> std::optional<std::string> {
        if (xvfb.display().empty()) return "no Xvfb to show a window on";
        setenv("DISPLAY", xvfb.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);  // no GL driver to load and unload
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return std::string("SDL cannot open the X display: ") + SDL_GetError();
        return std::nullopt;
    }();
    return failure;
}

// Handles every event the X server has sent the window so far: it answers a
// round trip only after what it sent before.
void HandleEventsSentSoFar(ui::SdlBackend& backend, ui::Window& window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(backend.sdlWindow(window), &info));
    XSync(info.info.x11.display, False);
    backend.pumpEvents();
    window.displayIfNeeded();
}

TEST(SdlDisplayTest, TheWindowOnScreenShowsTheComposedPixels)
{
    if (auto why = OpenDisplay()) GTEST_SKIP() << *why;
    auto backend = ui::SdlBackend::create();
    if (!backend) GTEST_SKIP() << "SDL cannot open the X display";
    ui::InstallBackend(backend.get());
    auto w = ui::Window::make({0, 0, 480, 320});
    ui::InstallBackend(nullptr);
    w->setBackgroundColor(gfx::Color::white());
    auto panel = ui::View::make(gfx::Rect{20, 20, 200, 100});
    panel->setBackgroundColor(gfx::Color::rgba(0.2f, 0.4f, 0.8f));
    w->addSubview(panel);
    auto label = ui::View::make<ui::Label>(gfx::Rect{20, 140, 300, 30});
    label->setText("Shown by SDL");
    w->addSubview(label);
    w->makeKeyAndVisible();
    w->displayIfNeeded();
    backend->pumpEvents();

    auto path = (std::filesystem::temp_directory_path() / ("ui-sdl-" + std::to_string(getpid()) + ".png")).string();
    ASSERT_TRUE(backend->writeScreenshot(*w, path));
    auto shot = gfx::Image::loadPNG(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(shot);
    auto composed = w->surface().makeImage();
    ASSERT_EQ(shot->pixelWidth(), composed->pixelWidth());
    ASSERT_EQ(shot->pixelHeight(), composed->pixelHeight());
    int differ = 0;
    for (int y = 0; y < composed->pixelHeight(); y += 3)
        for (int x = 0; x < composed->pixelWidth(); x += 3) {
            gfx::Color a = shot->pixelColor(x, y), b = composed->pixelColor(x, y);
            if (std::abs(a.red() - b.red()) > 0.02f || std::abs(a.green() - b.green()) > 0.02f ||
                std::abs(a.blue() - b.blue()) > 0.02f)
                ++differ;
        }
    EXPECT_EQ(differ, 0);
    // The person types on a keyboard of their own: nothing slides over the window.
    EXPECT_EQ(ui::Keyboard::frameIn(*w).height(), 0);

    // A change uploads its own rectangle only (once the window's own first
    // events, exposes among them, have been handled).
    HandleEventsSentSoFar(*backend, *w);
    panel->setBackgroundColor(gfx::Color::rgba(1, 0, 0));
    w->displayIfNeeded();
    ASSERT_EQ(w->lastDamage().size(), 1u);
    EXPECT_EQ(w->lastDamage()[0], (gfx::Rect{20, 20, 200, 100}));
    w.reset();
}

// Runs an X client tool to its end; whether it succeeded.
bool RunTool(const std::vector<std::string>& argv) { return ui::RunForOutput(argv, 20).has_value(); }

// A list screen with a search bar over it, as the library screens build one.
struct SearchScreen : ui::ViewController, ui::TableViewDataSource, ui::SearchBarDelegate {
    std::vector<std::string> changes;
    int searches = 0;
    std::shared_ptr<ui::SearchDisplayController> sdc;
    void loadView() override
    {
        auto t = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 480, 320});
        t->setDataSource(this);
        setView(t);
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override
    {
        return ui::View::make<ui::TableViewCell>();
    }
    void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override { changes.push_back(text); }
    void searchBarSearchButtonClicked(ui::SearchBar&) override { ++searches; }
};

// A window of a controller shown through the SDL backend on the X display
// and given the keyboard's focus, for xdotool to type into; the backend's
// events handled as the run loop's pump handles them.
struct TypedWindow {
    std::unique_ptr<ui::SdlBackend> backend;
    std::shared_ptr<ui::Window> window;

    static std::unique_ptr<TypedWindow> show(const std::shared_ptr<ui::ViewController>& root)
    {
        auto shown = std::make_unique<TypedWindow>();
        shown->backend = ui::SdlBackend::create();
        if (!shown->backend) return nullptr;
        ui::InstallBackend(shown->backend.get());
        shown->window = ui::Window::make({0, 0, 480, 320});
        ui::InstallBackend(nullptr);
        shown->window->setRootViewController(root);
        shown->window->makeKeyAndVisible();
        HandleEventsSentSoFar(*shown->backend, *shown->window);  // the window is mapped and drawn
        if (!RunTool({"xdotool", "search", "--sync", "--name", "^Orvanta$", "windowfocus", "--sync"})) return nullptr;
        return shown;
    }
    bool pumpUntil(const std::function<bool()>& done, int turns = 1000)
    {
        for (int i = 0; i < turns && !done(); ++i) {
            usleep(10000);
            backend->pumpEvents();
            window->displayIfNeeded();
        }
        return done();
    }
};

TEST(SdlDisplayTest, TheRealKeyboardTypesIntoASearchBar)
{
    if (auto why = OpenDisplay()) GTEST_SKIP() << *why;
    if (!RunTool({"xdotool", "version"})) GTEST_SKIP() << "no xdotool to type with";
    auto screen = ui::ViewController::make<SearchScreen>();
    auto shown = TypedWindow::show(screen);
    ASSERT_TRUE(shown);
    auto bar = ui::View::make<ui::SearchBar>();
    bar->setDelegate(screen.get());
    static_cast<ui::TableView&>(*screen->view()).setTableHeaderView(bar);
    screen->sdc = ui::SearchDisplayController::make(bar, *screen);
    ASSERT_TRUE(bar->becomeFirstResponder());
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "30", "Moon r"}));
    ASSERT_TRUE(RunTool({"xdotool", "key", "BackSpace", "Return"}));
    EXPECT_TRUE(shown->pumpUntil([&] { return screen->searches > 0; }));
    EXPECT_EQ(bar->text(), "Moon ");
    EXPECT_EQ(screen->changes,
              (std::vector<std::string>{"M", "Mo", "Moo", "Moon", "Moon ", "Moon r", "Moon "}));
    EXPECT_TRUE(screen->sdc->isShowingResults());
    EXPECT_EQ(screen->searches, 1);
    screen->sdc.reset();
}

TEST(SdlDisplayTest, TheRealKeyboardsKeysAndTheDesktopsClipboardReachTheToolkit)
{
    if (auto why = OpenDisplay()) GTEST_SKIP() << *why;
    if (!RunTool({"xdotool", "version"})) GTEST_SKIP() << "no xdotool to type with";
    auto root = ui::ViewController::make();
    auto shown = TypedWindow::show(root);
    ASSERT_TRUE(shown);
    auto field = ui::View::make<ui::TextField>(gfx::Rect{20, 20, 300, 31});
    root->view()->addSubview(field);
    std::vector<ui::KeyEvent> keys;
    auto program = ui::Application::shared().addKeyHandler([&](const ui::KeyEvent& k) { return keys.push_back(k), true; });

    // The keyboard's pause key is its play key, and each key comes with its
    // modifiers (xdotool reaches the pause key with Shift: the media keys' modifiers are not looked at).
    ASSERT_TRUE(RunTool({"xdotool", "key", "--delay", "30", "ctrl+Right", "XF86AudioPlay", "XF86AudioPause",
                         "XF86AudioNext", "XF86AudioPrev", "XF86AudioStop", "Escape", "space", "shift+Tab"}));
    ASSERT_TRUE(shown->pumpUntil([&] { return keys.size() >= 9; }));
    const std::vector<std::pair<ui::Key, int>> expected{
        {ui::Key::Right, ui::KeyModifierControl}, {ui::Key::PlayPause, -1}, {ui::Key::PlayPause, -1},
        {ui::Key::NextTrack, -1}, {ui::Key::PreviousTrack, -1}, {ui::Key::Stop, -1}, {ui::Key::Escape, 0},
        {ui::Key::Space, 0}, {ui::Key::Tab, ui::KeyModifierShift}};
    ASSERT_EQ(keys.size(), expected.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].key, expected[i].first) << i;
        if (expected[i].second >= 0) EXPECT_EQ(keys[i].modifiers, unsigned(expected[i].second)) << i;
    }

    // The clipboard is the desktop's, through SDL.
    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(RunTool({"xdotool", "type", "--delay", "30", "Moon"}));
    ASSERT_TRUE(RunTool({"xdotool", "key", "--delay", "30", "ctrl+a", "ctrl+c"}));
    EXPECT_TRUE(shown->pumpUntil([&] { return SDL_HasClipboardText() && shown->backend->clipboardText() == "Moon"; }));
    shown->backend->setClipboardText(" Rivi\xC3\xA8re");
    ASSERT_TRUE(RunTool({"xdotool", "key", "--delay", "30", "End", "ctrl+v"}));
    EXPECT_TRUE(shown->pumpUntil([&] { return field->text() == "Moon Rivi\xC3\xA8re"; })) << field->text();
    EXPECT_EQ(keys.size(), expected.size()) << "the field kept the keys it edits with";
}

TEST(SdlDisplayTest, FocusGoingToTheExternalScreensWindowKeepsTheProgramActive)
{
    if (auto why = OpenDisplay()) GTEST_SKIP() << *why;
    if (!RunTool({"xdotool", "version"})) GTEST_SKIP() << "no xdotool to move the focus with";
    auto backend = ui::SdlBackend::create();
    ASSERT_TRUE(backend);
    ui::InstallBackend(backend.get());
    auto w = ui::Window::make({0, 0, 480, 320});
    ui::Screen::setExternalDisplayIndex(0);
    ASSERT_EQ(ui::Screen::screens().size(), 2u);
    ui::Screen* ext = ui::Screen::screens()[1];
    auto lyrics = ui::Window::make(ext->bounds(), ext);
    ui::InstallBackend(nullptr);
    SDL_SetWindowTitle(backend->sdlWindow(*lyrics), "Orvanta Lyrics");
    w->makeKeyAndVisible();
    lyrics->makeKeyAndVisible();
    auto& app = ui::Application::shared();
    // The focus given to a window, once SDL has it: the focus the other window
    // lost came before it, and both events have been handled.
    auto focus = [&](const char* title, ui::Window& window) {
        if (!RunTool({"xdotool", "search", "--sync", "--name", title, "windowfocus", "--sync"})) return false;
        for (int i = 0; i < 1000 && SDL_GetKeyboardFocus() != backend->sdlWindow(window); ++i) {
            usleep(10000);
            backend->pumpEvents();
        }
        return SDL_GetKeyboardFocus() == backend->sdlWindow(window);
    };
    ASSERT_TRUE(focus("^Orvanta$", *w));
    EXPECT_EQ(app.state(), ui::ApplicationState::Active);
    ASSERT_TRUE(focus("^Orvanta Lyrics$", *lyrics));
    EXPECT_EQ(app.state(), ui::ApplicationState::Active);
    ASSERT_TRUE(focus("^Orvanta$", *w));
    EXPECT_EQ(app.state(), ui::ApplicationState::Active);
    ui::Screen::setExternalDisplayIndex(std::nullopt);
    lyrics.reset();
    w.reset();
}

} // namespace
