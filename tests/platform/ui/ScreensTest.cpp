// External screens from the machine's displays: only the display the
// program names becomes one, it follows the displays as they come, go and
// change mode, and its windows show full screen there without ending the
// program or changing whether it is active.

#include "UiFixture.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/foundation/NotificationCenter.h"

#include <SDL.h>

namespace {

// Without sizes the current one is the only mode. With sizes the list is taken as it stands and
// the current one is not added, so the caller includes it: the HDMI-1 display below lists two and
// has two.
ui::DisplayInfo Display(int index, std::string name, gfx::Size current, std::vector<gfx::Size> sizes = {})
{
    ui::DisplayInfo d{index, std::move(name), {}, {current}};
    for (auto s : sizes) d.modes.push_back({s});
    if (sizes.empty()) d.modes.push_back({current});
    return d;
}

class ScreensTest : public UiFixture {
protected:
    void TearDown() override
    {
        // The named index and the displays are static state of Screen that would outlast the test,
        // so both are put back to none before the next one.
        ui::Screen::setExternalDisplayIndex(std::nullopt);
        ui::Screen::updateDisplays({});
        UiFixture::TearDown();
    }
    // The screen notifications since the last call, with the size of the screen each names then.
    std::string take()
    {
        std::string out;
        for (auto& l : log.lines) out += (out.empty() ? "" : " ") + l;
        // Emptied on every call, so each check sees just what its own step caused.
        log.lines.clear();
        return out;
    }
    Log log;
    // The empty name lets notifications of other kinds in too, so the object is read as a screen
    // only once the name has matched. The size is taken at once, as the screen may be gone by the
    // time the log is read. Declared after the log it writes to, the observer is destroyed before
    // it.
    fnd::ObserverToken observer = fnd::NotificationCenter::defaultCenter().addObserver(
        "", nullptr, [this](const fnd::Notification& n) {
            auto* s = static_cast<const ui::Screen*>(n.object);
            if (n.name == ui::kScreenDidDisconnectNotification) log.add("disconnect");
            else if (n.name == ui::kScreenDidConnectNotification || n.name == ui::kScreenModeDidChangeNotification)
                log.add(std::string(n.name == ui::kScreenDidConnectNotification ? "connect:" : "mode:") +
                        std::to_string(int(s->bounds().width())) + "x" + std::to_string(int(s->bounds().height())));
        });
};

TEST_F(ScreensTest, OnlyTheNamedDisplayBecomesAScreenAndFollowsTheDisplays)
{
    auto desk = Display(0, "Built-in", {1920, 1080});
    auto tv = Display(1, "HDMI-1", {1280, 720}, {{1280, 720}, {1920, 1080}});
    ui::Screen::updateDisplays({desk, tv});
    EXPECT_EQ(ui::Screen::screens().size(), 1u);  // a second monitor is the desk's, not the program's
    EXPECT_EQ(take(), "");

    // Naming the display takes effect at once on the displays reported last; no new update is
    // needed.
    ui::Screen::setExternalDisplayIndex(1);
    EXPECT_EQ(take(), "connect:1280x720");
    ASSERT_EQ(ui::Screen::screens().size(), 2u);
    ui::Screen* ext = ui::Screen::screens()[1];
    EXPECT_EQ(ext->name(), "HDMI-1");
    EXPECT_EQ(ext->displayIndex(), 1);
    EXPECT_EQ(ext->currentMode(), (ui::ScreenMode{{1280, 720}}));
    EXPECT_EQ(ext->availableModes().size(), 2u);

    // Each step starts from the state the one before it left, so their order matters: "still gone"
    // is silent only because "unplugged" has already dropped the screen.
    struct Step {
        const char* what;
        std::vector<ui::DisplayInfo> displays;
        const char* notifications;
    } steps[] = {
        {"the same again", {desk, tv}, ""},
        {"a mode change", {desk, Display(1, "HDMI-1", {1920, 1080}, {{1280, 720}, {1920, 1080}})}, "mode:1920x1080"},
        {"unplugged", {desk}, "disconnect"},
        {"still gone", {desk}, ""},
        {"plugged in again", {desk, tv}, "connect:1280x720"},
    };
    for (auto& s : steps) {
        ui::Screen::updateDisplays(s.displays);
        EXPECT_EQ(take(), s.notifications) << s.what;
    }
    // The last step left HDMI-1 connected, so naming an absent display first drops that screen.
    ui::Screen::setExternalDisplayIndex(7);  // not there: the program is told which are
    EXPECT_EQ(take(), "disconnect");
    EXPECT_EQ(ui::Screen::screens().size(), 1u);
    // With no external screen left to drop, a connect alone is heard, at the 1920x1080 of display
    // 0.
    ui::Screen::setExternalDisplayIndex(0);  // the desk's own display, when asked for
    EXPECT_EQ(take(), "connect:1920x1080");
}

TEST_F(ScreensTest, AWindowLeftOnAScreenThatGoesMovesToTheMainScreen)
{
    ui::Screen::updateDisplays({Display(0, "Built-in", {1920, 1080}), Display(1, "Projector", {800, 600})});
    ui::Screen::setExternalDisplayIndex(1);
    // The external screen is listed after the main one.
    ui::Screen* ext = ui::Screen::screens().back();
    auto w = ui::Window::make(ext->bounds(), ext);
    EXPECT_EQ(w->screen(), ext);
    EXPECT_TRUE(w->isOnExternalScreen());
    EXPECT_FALSE(window->isOnExternalScreen());
    // The screen goes while a window is still on it. From here on the test no longer uses the old
    // pointer.
    ui::Screen::updateDisplays({Display(0, "Built-in", {1920, 1080})});
    EXPECT_EQ(w->screen(), &ui::Screen::main());
    EXPECT_FALSE(w->isOnExternalScreen());
}

TEST_F(ScreensTest, SdlDisplaysBecomeScreensAndAnExternalWindowLivesBesideTheMainOne)
{
    auto shown = SdlTestWindow::open({0, 0, 400, 300});
    if (!shown) GTEST_SKIP() << "SDL video does not start here";
    auto& backend = shown->backend;
    int count = SDL_GetNumVideoDisplays();
    ASSERT_GE(count, 1);
    // Opening the backend has already reported SDL's displays, yet none becomes a screen until one
    // is named.
    ASSERT_EQ(ui::Screen::displays().size(), size_t(count));
    SDL_DisplayMode mode;
    ASSERT_EQ(SDL_GetCurrentDisplayMode(0, &mode), 0);
    EXPECT_EQ(ui::Screen::displays()[0].currentMode, (ui::ScreenMode{{float(mode.w), float(mode.h)}}));
    EXPECT_EQ(take(), "");

    // A display event: what SDL sees is reported again.
    ui::Screen::setExternalDisplayIndex(0);
    EXPECT_EQ(take(), "connect:" + std::to_string(mode.w) + "x" + std::to_string(mode.h));
    // The list is emptied by hand so that the event has something to restore. The event carries no
    // size, so the one in the next connect must have been asked of SDL again.
    ui::Screen::updateDisplays({});
    EXPECT_EQ(take(), "disconnect");
    SDL_Event de{};
    de.type = SDL_DISPLAYEVENT;
    de.display.event = SDL_DISPLAYEVENT_CONNECTED;
    backend->handle(de);
    EXPECT_EQ(take(), "connect:" + std::to_string(mode.w) + "x" + std::to_string(mode.h));

    // Its window shows full screen on its display.
    ui::Screen* ext = ui::Screen::screens().back();
    // The backend is installed just while this window is made, which gives it an SDL window; it
    // goes on handling that window's events afterwards.
    ui::InstallBackend(backend.get());
    auto lyrics = ui::Window::make(ext->bounds(), ext);
    ui::InstallBackend(nullptr);
    SDL_Window* sdl = backend->sdlWindow(*lyrics);
    ASSERT_TRUE(sdl);
    // SDL's desktop full screen is more than one bit and includes that of plain full screen, so
    // the masked flags are compared with the whole value. After the move to the main screen the
    // shared bit alone shows that neither kind is on.
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP, unsigned(SDL_WINDOW_FULLSCREEN_DESKTOP));
    EXPECT_EQ(SDL_GetWindowDisplayIndex(sdl), 0);
    lyrics->setScreen(&ui::Screen::main());
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN, 0u);
    // Back on the external screen, as the events below must reach a window that is shown there.
    lyrics->setScreen(ext);

    // Its focus and its close leave the program as it was; closing hides it.
    auto& app = ui::Application::shared();
    // Made active before the delegate is set, so that this activation is not in its log.
    app.becomeActive();
    struct LifeCycle : ui::ApplicationDelegate {
        Log log;
        void willResignActive(ui::Application&) override { log.add("resign"); }
        void didBecomeActive(ui::Application&) override { log.add("active"); }
        void didEnterBackground(ui::Application&) override { log.add("background"); }
        void willTerminate(ui::Application&) override { log.add("terminate"); }
    };
    auto lifeCycle = std::make_shared<LifeCycle>();
    app.setDelegate(lifeCycle);
    SDL_Event we{};
    we.type = SDL_WINDOWEVENT;
    we.window.windowID = SDL_GetWindowID(sdl);
    // The close comes last because it hides the window. The state is checked after every event,
    // and the empty log then rules out a change that was undone before the check.
    for (auto ev : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN,
                    SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_CLOSE}) {
        we.window.event = ev;
        backend->handle(we);
        EXPECT_EQ(app.state(), ui::ApplicationState::Active) << int(ev);
    }
    EXPECT_EQ(lifeCycle->log.joined(), "");
    // The application is shared and outlives this test's delegate, so it is detached here.
    app.setDelegate(nullptr);
    EXPECT_TRUE(lyrics->isHidden());
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_HIDDEN);
    // Its size follows the display, as the main window's follows its frame.
    we.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // For a size change SDL passes the new width and height in data1 and data2.
    we.window.data1 = 640;
    we.window.data2 = 480;
    backend->handle(we);
    EXPECT_EQ(lyrics->bounds().size, (gfx::Size{640, 480}));
    // The window goes while its backend is still there and before TearDown takes its screen away.
    lyrics.reset();
}

} // namespace
