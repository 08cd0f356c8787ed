// The application's life cycle, URLs and files, the command line, and the
// SDL backend's translation of input (on SDL's dummy video driver).

#include "UiFixture.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TextField.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/foundation/ScopedEnvironment.h"
#include "support/foundation/TemporaryFolder.h"

#include <SDL.h>
#include <cairo.h>
#include <cstdlib>

namespace {

// Each life-cycle callback appends one word to the log, so a test checks an order of calls by
// comparing the joined words. The two path lists only grow: an expectation on them covers what the
// delegate was handed since it was made.
struct RecordingDelegate : ui::ApplicationDelegate {
    Log log;
    std::vector<std::string> opened;
    // The comma expression records first and then yields true, the callback's result. openURL
    // below is written the same way.
    bool didFinishLaunching(ui::Application&, const fnd::Value&) override { return log.add("launch"), true; }
    void willResignActive(ui::Application&) override { log.add("resign"); }
    void didBecomeActive(ui::Application&) override { log.add("active"); }
    void didEnterBackground(ui::Application&) override { log.add("background"); }
    void willEnterForeground(ui::Application&) override { log.add("foreground"); }
    void willTerminate(ui::Application&) override { log.add("terminate"); }
    bool openURL(ui::Application&, const fnd::Url& url) override { return opened.push_back(url.path()), true; }
    // Files handed over together, as one call each; each then as its own openURL.
    std::vector<std::vector<std::string>> together;
    bool openURLs(ui::Application& app, const std::vector<fnd::Url>& urls) override
    {
        // The empty batch goes in first, so back() is valid in the loop and a call with no URLs
        // would still leave an entry.
        together.emplace_back();
        for (const fnd::Url& url : urls) together.back().push_back(url.path());
        // The base implementation is what splits the batch into one openURL per file. Returning
        // true here without calling it would leave opened without these paths.
        return ui::ApplicationDelegate::openURLs(app, urls);
    }
};

class ApplicationTest : public UiFixture {};

// Each call moves the shared application one step, and the log shows what it added. becomeActive
// out of the background gives "foreground active"; after an explicit enterForeground it adds just
// "active".
TEST_F(ApplicationTest, LifeCycleCallsComeInOrderWithTheirNotifications)
{
    // One application per process: this test walks its whole life.
    auto& app = ui::Application::shared();
    auto delegate = std::make_shared<RecordingDelegate>();
    app.setDelegate(delegate);
    // Made before launch, or the notification that launching finished would be missed and its
    // count would be 0.
    fndtest::NotificationRecorder notes;
    app.launch();
    app.resignActive();
    app.enterBackground();
    app.becomeActive();  // from the background: foreground first
    // The application is active here, so this one call gives "resign background": it resigns
    // before it leaves the foreground.
    app.enterBackground();
    app.enterForeground();
    app.becomeActive();
    EXPECT_EQ(delegate->log.joined(),
              "launch active resign background foreground active resign background foreground active");
    EXPECT_EQ(notes.count(ui::kApplicationDidEnterBackgroundNotification), 2u);
    EXPECT_EQ(notes.count(ui::kApplicationDidFinishLaunchingNotification), 1u);

    // Background tasks just go on.
    auto id = app.beginBackgroundTask([] {});
    EXPECT_NE(id, ui::kInvalidBackgroundTask);
    EXPECT_EQ(app.backgroundTaskCount(), 1u);
    app.endBackgroundTask(id);
    EXPECT_EQ(app.backgroundTaskCount(), 0u);

    // Links go to the desktop's opener without a shell; other schemes are refused.
    std::vector<std::vector<std::string>> spawned;
    app.setURLOpenerForTesting([&](const std::vector<std::string>& argv) { return spawned.push_back(argv), true; });
    // The space and the semicolon would split or end a command in a shell. The check on spawned[0]
    // expects them inside one argument, with the opener's name as the only other.
    EXPECT_TRUE(app.openURL("https://example.org/help?a=1;rm -rf"));
    EXPECT_TRUE(app.openURL("mailto:someone@example.org"));
    EXPECT_FALSE(app.openURL("file:///etc/passwd"));
    EXPECT_FALSE(app.openURL("not a url"));
    // The refused file URL and the malformed one must not have reached the opener. This is an
    // ASSERT because the next line indexes the list.
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", "https://example.org/help?a=1;rm -rf"}));
    // An opener that cannot start is a failure, not a crash.
    app.setURLOpenerForTesting({});
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);
    EXPECT_FALSE(app.openURL("https://example.org"));
    setenv("PATH", path.c_str(), 1);

    // A single file goes to openURL directly and not through openURLs: together holds just the
    // later pair when it is checked.
    EXPECT_TRUE(app.openFile("/music/song.kar"));
    EXPECT_EQ(delegate->opened, (std::vector<std::string>{"/music/song.kar"}));
    EXPECT_TRUE(app.openFiles({"/music/a.mid", "/music/b.mid"}));
    EXPECT_EQ(delegate->together, (std::vector<std::vector<std::string>>{{"/music/a.mid", "/music/b.mid"}}));
    // The batch's two files follow the single one, as the base openURLs passes them on in the
    // order given.
    EXPECT_EQ(delegate->opened, (std::vector<std::string>{"/music/song.kar", "/music/a.mid", "/music/b.mid"}));

    app.terminate();
    // Only the last entry is compared, since the log still holds the whole life cycle from above.
    EXPECT_EQ(delegate->log.lines.back(), "terminate");
    fnd::RunLoop::main().runFor(0.001);  // takes the stop that terminating asked of the loop
    // The application is shared by the whole process. Left in place, this delegate would go on
    // receiving the calls that later tests cause.
    app.setDelegate(nullptr);
}

// A wrong command line gives no options and a message. The rows pin the edges: an unknown device,
// an option without its value, a scale without the picture folder, and scales that are zero, too
// large or followed by other characters.
TEST_F(ApplicationTest, CommandLineChoosesTheDeviceAndCollectsFiles)
{
    // For a row with ok false the device and file count are placeholders: the loop moves on before
    // it compares them.
    struct Case {
        std::vector<const char*> argv;
        bool ok;
        std::string device;
        size_t files;
    } cases[] = {
        {{"orvanta"}, true, "ipad", 0},
        {{"orvanta", "--device", "iphone5", "a.mid", "b.kar"}, true, "iphone5", 2},
        {{"orvanta", "--home", "/tmp/h", "--device", "iphone6"}, true, "iphone6", 0},
        {{"orvanta", "--device", "watch"}, false, "", 0},
        {{"orvanta", "--device"}, false, "", 0},
        // The headless pictures' scale; a window takes the desktop's.
        {{"orvanta", "--png", "/tmp/p", "--scale", "2"}, true, "ipad", 0},
        {{"orvanta", "--scale", "2"}, false, "", 0},
        {{"orvanta", "--png", "/tmp/p", "--scale", "0"}, false, "", 0},
        {{"orvanta", "--png", "/tmp/p", "--scale", "2x"}, false, "", 0},
        {{"orvanta", "--png", "/tmp/p", "--scale", "16"}, false, "", 0},
    };
    for (auto& c : cases) {
        std::string error;
        // The vectors carry no closing null pointer, so the count is what must bound the parser's
        // reading.
        auto o = ui::ParseLaunchArguments(int(c.argv.size()), c.argv.data(), error);
        // Stops the test on a mismatch, because an accepted row dereferences the result below.
        ASSERT_EQ(o.has_value(), c.ok) << c.argv.size() << " " << error;
        if (!o) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(o->device, c.device);
        EXPECT_EQ(o->files.size(), c.files);
    }
    std::string error;
    const char* argv[] = {"orvanta", "--home", "/tmp/h"};
    // An option the parser leaves to the program comes back in rest together with its value, in
    // order. It is not mistaken for a file either: the row with this option above expects a count
    // of 0.
    EXPECT_EQ(ui::ParseLaunchArguments(3, argv, error)->rest, (std::vector<std::string>{"--home", "/tmp/h"}));
    // In quarter steps, as the desktop's font resolution is taken.
    for (auto [given, taken] : {std::pair{"1.5", 1.5f}, {"1.25", 1.25f}, {"1.75", 1.75f}, {"2.2", 2.25f}, {"0.5", 1.0f}, {"4", 4.0f}}) {
        const char* scaled[] = {"orvanta", "--png", "/tmp/p", "--scale", given};
        // 2.2 is 8.8 quarters, which rounds to 9 and gives 2.25, while 0.5 is raised to 1.
        // Quarters are exact in a float, so an exact comparison holds.
        EXPECT_EQ(ui::ParseLaunchArguments(5, scaled, error)->scale, taken) << given;
    }
}

// The steps build on one another: the profile the loop ends with and the version set after it
// decide the sizes expected later.
TEST_F(ApplicationTest, DeviceProfilesScreensAndVersions)
{
    struct Case {
        const char* name;
        gfx::Size size;
        ui::UserInterfaceIdiom idiom;
    } cases[] = {{"ipad", {1024, 768}, ui::UserInterfaceIdiom::Pad},
                 {"iphone", {480, 320}, ui::UserInterfaceIdiom::Phone},
                 {"iphone5", {568, 320}, ui::UserInterfaceIdiom::Phone},
                 {"iphone6", {667, 375}, ui::UserInterfaceIdiom::Phone}};
    for (auto& c : cases) {
        // Setting a profile is enough to resize the main screen; nothing else is called before its
        // bounds are read. The name must be a known one, as the result is dereferenced unchecked.
        ui::Device::current().setProfile(*ui::Device::profileNamed(c.name));
        EXPECT_EQ(ui::Screen::main().bounds().size, c.size) << c.name;
        EXPECT_EQ(ui::Device::current().userInterfaceIdiom(), c.idiom) << c.name;
    }
    auto& d = ui::Device::current();
    EXPECT_EQ(d.systemVersion(), "9.3");
    EXPECT_TRUE(d.systemVersionAtLeast("8.0"));
    // Versions compare number by number. As text, "9.3" would sort after "10" and this would
    // wrongly hold.
    EXPECT_FALSE(d.systemVersionAtLeast("10"));
    d.setSystemVersion("7.1");
    EXPECT_FALSE(d.systemVersionAtLeast("8"));
    // The loop left iphone6 as the profile, so its 667 by 375 is now reported as 375 by 667. The
    // version alone turned it.
    EXPECT_EQ(ui::Screen::main().bounds().size, (gfx::Size{375, 667}));  // portrait before 8
    EXPECT_EQ(ui::CompareVersions("10.0", "9.3"), 1);

    // Made before the second screen connects. The list at the end is compared whole, so an extra,
    // missing or misplaced notification among those it records fails the test.
    fndtest::NotificationRecorder screens;
    auto* external = ui::Screen::connect({1920, 1080});
    EXPECT_EQ(ui::Screen::screens().size(), 2u);
    external->setCurrentMode({{1280, 720}});
    EXPECT_EQ(external->bounds().size, (gfx::Size{1280, 720}));
    // A window on the external screen resizes without touching the main screen or the device.
    auto tv = ui::Window::make({0, 0, 1280, 720});
    tv->setScreen(external);
    auto orientationBefore = d.orientation();
    gfx::Rect mainBefore = ui::Screen::main().bounds();
    // The same size turned on its side, which on the device's own screen could pass for a
    // rotation. The values saved just before show that neither the main screen nor the orientation
    // followed.
    tv->transitionToSize({720, 1280});
    EXPECT_EQ(ui::Screen::main().bounds(), mainBefore);
    EXPECT_EQ(d.orientation(), orientationBefore);
    // The window is let go before the screen it was placed on. The screen pointer is not used
    // after disconnecting.
    tv.reset();
    ui::Screen::disconnect(external);
    EXPECT_EQ(screens.names(), (std::vector<std::string>{ui::kScreenDidConnectNotification,
                                                         ui::kScreenModeDidChangeNotification,
                                                         ui::kScreenDidDisconnectNotification}));
    fndtest::NotificationRecorder orientation(ui::kDeviceOrientationDidChangeNotification);
    d.setOrientation(ui::DeviceOrientation::FaceUp);
    // Setting the orientation it already has posts nothing, so the count below stays at 1.
    d.setOrientation(ui::DeviceOrientation::FaceUp);
    EXPECT_EQ(orientation.count(), 1u);

    ui::StatusBar::shared().setHidden(true, ui::StatusBarAnimation::Fade);
    // The height is 0 right after the call, although the hiding was asked to fade. The bar is
    // shared, so it is shown again before the test ends.
    EXPECT_EQ(ui::StatusBar::shared().height(), 0);
    ui::StatusBar::shared().setHidden(false);
    EXPECT_EQ(ui::StatusBar::shared().height(), 20);
}

// The events are built by hand and given straight to the backend, past SDL's queue, so each effect
// can be checked on the next line.
TEST_F(ApplicationTest, SdlBackendTurnsMouseKeysAndWindowEventsIntoTouchesAndLifeCycle)
{
    auto shown = SdlTestWindow::open({0, 0, 400, 300});
    if (!shown) GTEST_SKIP() << "SDL video does not start here";
    auto& backend = shown->backend;
    auto& w = shown->window;
    SDL_Window* sdl = shown->sdl;
    ASSERT_TRUE(sdl);
    // The events carry this number instead of a window pointer. The backend finds the window they
    // belong to by it.
    unsigned id = SDL_GetWindowID(sdl);
    // Covers 100 to 200 across and 100 to 140 down, so the press at (150, 120) below is in its
    // middle.
    auto b = ui::Button::make(ui::ButtonType::System, {100, 100, 100, 40});
    b->setTitle("Press");
    int presses = 0;
    b->addAction([&](ui::Control&, const ui::Event*) { ++presses; }, ui::ControlEventTouchUpInside);
    w->addSubview(b);
    w->displayIfNeeded();

    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = id;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 150;
    e.button.y = 120;
    backend->handle(e);
    EXPECT_EQ(w->activeTouchCount(), 1u);
    // The same event is used again with only its type changed, so the release falls on the point
    // of the press and counts as inside the button.
    e.type = SDL_MOUSEBUTTONUP;
    backend->handle(e);
    EXPECT_EQ(presses, 1);

    // An input method's text arrives as it committed it, in pieces of whole
    // characters when long; keys go the toolkit's way.
    auto field = ui::View::make<ui::TextField>(gfx::Rect{20, 20, 300, 31});
    w->addSubview(field);
    // Typed text goes to the first responder, so the field must hold that place before the events
    // below are sent.
    ASSERT_TRUE(field->becomeFirstResponder());
    SDL_Event te{};
    te.type = SDL_TEXTINPUT;
    te.text.windowID = id;
    for (const char* piece : {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xE3\x81\xAE"}) {
        // The event holds its text in a fixed array. snprintf keeps within its size and always
        // ends it with a null.
        std::snprintf(te.text.text, sizeof te.text.text, "%s", piece);
        backend->handle(te);
    }
    SDL_Event ke{};
    ke.type = SDL_KEYDOWN;
    ke.key.windowID = id;
    ke.key.keysym.sym = SDLK_BACKSPACE;
    backend->handle(ke);
    // Two pieces went in and one backspace was pressed: the second piece, three bytes long, is
    // gone as one character and the first is whole.
    EXPECT_EQ(field->text(), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
    w->endEditing(true);  // the keyboard goes with the editing, for the tests after this one

    auto& app = ui::Application::shared();
    auto delegate = std::make_shared<RecordingDelegate>();
    app.setDelegate(delegate);
    // The focus event below resigns an application that is active, so it is made active first. The
    // log is then cleared of what that itself added.
    app.becomeActive();
    delegate->log.lines.clear();
    // Dropped together: one hand-over, as SDL frames a drop of several files.
    auto drop = [&](Uint32 type, const char* file) {
        SDL_Event d{};
        d.type = type;
        // SDL allocates the file name of a drop event and its receiver frees it with SDL_free, so
        // a literal must be copied with SDL's own allocator. The begin and complete events carry
        // no name.
        d.drop.file = file ? SDL_strdup(file) : nullptr;
        d.drop.windowID = id;
        backend->handle(d);
    };
    drop(SDL_DROPBEGIN, nullptr);
    drop(SDL_DROPFILE, "/music/c.mid");
    drop(SDL_DROPFILE, "/music/d.mid");
    drop(SDL_DROPCOMPLETE, nullptr);
    drop(SDL_DROPFILE, "/music/e.mid");   // a file dropped without a frame is taken at once
    // The frame's two files came as one batch. The unframed third is missing here and appears only
    // in opened, as a single file does.
    EXPECT_EQ(delegate->together, (std::vector<std::vector<std::string>>{{"/music/c.mid", "/music/d.mid"}}));
    EXPECT_EQ(delegate->opened, (std::vector<std::string>{"/music/c.mid", "/music/d.mid", "/music/e.mid"}));
    SDL_Event we{};
    we.type = SDL_WINDOWEVENT;
    we.window.windowID = id;
    // Losing the focus gives "resign", minimising gives "background", and restoring alone gives
    // "foreground active" without a separate focus event.
    for (auto ev : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}) {
        we.window.event = ev;
        backend->handle(we);
    }
    EXPECT_EQ(delegate->log.joined(), "resign background foreground active");
    we.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    // For a size change SDL puts the new width in data1 and the new height in data2.
    we.window.data1 = 300;
    we.window.data2 = 400;
    backend->handle(we);
    EXPECT_EQ(w->bounds().size, (gfx::Size{300, 400}));
    app.setDelegate(nullptr);
    // w refers to the holder's own pointer, so this lets the window go while the holder still
    // keeps the backend alive.
    w.reset();
}

// Events as SDL queues them, handled as the run loop's pump handles them.
void Deliver(ui::SdlBackend& backend, std::initializer_list<std::pair<SDL_Window*, SDL_WindowEventID>> events)
{
    // The whole list is queued before the one pump below, so a step can hide two windows in a
    // single pass.
    for (auto [window, event] : events) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window);
        e.window.event = static_cast<Uint8>(event);
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on an error; both of the latter stop here.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    backend.pumpEvents();
}

// Two windows: the main one and a second one (an external screen's).
struct TwoWindows {
    // Members are destroyed in reverse order, so the second window is released before main, which
    // holds the backend that serves both.
    std::unique_ptr<SdlTestWindow> main;
    std::shared_ptr<ui::Window> second;
    // Borrowed from the backend, which made it for the second window; it is not destroyed here.
    SDL_Window* secondSdl = nullptr;

    static std::unique_ptr<TwoWindows> open()
    {
        auto two = std::make_unique<TwoWindows>();
        two->main = SdlTestWindow::open({0, 0, 400, 300});
        if (!two->main || !two->main->sdl) return nullptr;
        // Installed only while the second window is made, so that this backend gives it its SDL
        // window, and taken out again straight after.
        ui::InstallBackend(two->main->backend.get());
        two->second = ui::Window::make({0, 0, 200, 100});
        ui::InstallBackend(nullptr);
        two->secondSdl = two->main->backend->sdlWindow(*two->second);
        // Left in the queue, these events would be handled in the first Deliver and add to the
        // calls a test compares.
        two->main->backend->pumpEvents();  // what SDL queued when it made them
        // The conditional expression would copy a plain name, and a unique_ptr cannot be copied,
        // hence the explicit move.
        return two->secondSdl ? std::move(two) : nullptr;
    }
};

// A hidden or minimised window does not count as on the screen. The application leaves the
// foreground when neither window is left there, and comes back as soon as either one shows.
TEST_F(ApplicationTest, SdlBackendGoesToTheBackgroundOnlyWithNoWindowLeftOnTheScreen)
{
    auto two = TwoWindows::open();
    if (!two) GTEST_SKIP() << "SDL video does not start here";
    ui::SdlBackend& backend = *two->main->backend;
    SDL_Window* main = two->main->sdl;
    SDL_Window* second = two->secondSdl;
    auto& app = ui::Application::shared();
    auto delegate = std::make_shared<RecordingDelegate>();
    app.setDelegate(delegate);
    // Starts from the active state, so that the first step's lost focus has something to resign.
    app.becomeActive();
    // The calls are those of one step, as the log is cleared before each, but the window states
    // carry over. In the fourth step the second window closes while the first is still minimised
    // from the second step, hence "resign background".
    struct Step {
        std::initializer_list<std::pair<SDL_Window*, SDL_WindowEventID>> events;
        const char* calls;
    } steps[] = {
        {{{main, SDL_WINDOWEVENT_FOCUS_LOST}}, "resign"},
        {{{second, SDL_WINDOWEVENT_HIDDEN}, {main, SDL_WINDOWEVENT_MINIMIZED}}, "background"},
        {{{second, SDL_WINDOWEVENT_SHOWN}, {second, SDL_WINDOWEVENT_FOCUS_GAINED}}, "foreground active"},
        {{{second, SDL_WINDOWEVENT_CLOSE}}, "resign background"},  // the minimised one is still open
        {{{main, SDL_WINDOWEVENT_RESTORED}}, "foreground active"},
    };
    for (const Step& step : steps) {
        delegate->log.lines.clear();
        Deliver(backend, step.events);
        EXPECT_EQ(delegate->log.joined(), step.calls);
    }
    // The window is hidden, not destroyed, so its SDL pointer is still good for this query.
    EXPECT_TRUE(SDL_GetWindowFlags(second) & SDL_WINDOW_HIDDEN) << "a window closed while another is open is hidden";
    app.setDelegate(nullptr);
}

// A delegate that keeps the reply to a request to end for the test to give.
struct AskedToEndDelegate : RecordingDelegate {
    // Empty until the application has asked; calling it earlier would throw.
    std::function<void(bool)> reply;
    void applicationShouldTerminate(ui::Application&, std::function<void(bool)> r) override
    {
        log.add("asked");
        // The reply is kept and not called, so the request stays open until the test answers it. A
        // second request replaces the first reply.
        reply = std::move(r);
    }
};

void PushKey(SDL_Window* window, SDL_Keycode key, Uint16 mod)
{
    // Only queues the key. The caller has to pump the events before it looks at the effect.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.keysym.sym = key;
    // No real modifier key is down, so the state is written into the event itself.
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// Ends the application for real, so it runs in a child process. Every failed check there leaves
// with its own exit code, 1 to 4, which tells the parent where it stopped.
TEST_F(ApplicationTest, SdlBackendAsksTheProgramToEndWhenItsLastOpenWindowIsClosedOrOnCtrlQ)
{
    // In this style the child starts the test program afresh and runs this test up to the
    // statement, so it inherits no threads or SDL state from the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto two = TwoWindows::open();
            if (!two) std::_Exit(0);  // no SDL video: nothing to close
            ui::SdlBackend& backend = *two->main->backend;
            auto delegate = std::make_shared<AskedToEndDelegate>();
            ui::Application& app = ui::Application::shared();
            app.setDelegate(delegate);
            Deliver(backend, {{two->secondSdl, SDL_WINDOWEVENT_CLOSE}});
            if (!delegate->log.lines.empty()) std::_Exit(1);  // another window is still open
            Deliver(backend, {{two->main->sdl, SDL_WINDOWEVENT_CLOSE}, {two->main->sdl, SDL_WINDOWEVENT_CLOSE}});
            if (delegate->log.joined() != "asked") std::_Exit(2);  // asked once while the answer waits
            delegate->reply(false);
            PushKey(two->main->sdl, SDLK_q, KMOD_LSHIFT);
            backend.pumpEvents();
            if (app.isTerminating() || delegate->log.joined() != "asked") std::_Exit(3);  // kept running; Shift+Q is a letter
            PushKey(two->main->sdl, SDLK_q, KMOD_LCTRL);
            backend.pumpEvents();
            delegate->reply(true);
            std::_Exit(delegate->log.joined() == "asked asked terminate" ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

// A start that comes to rest only a second after launching, as one with a large
// Documents folder to read on a busy machine does, and sets an animation going then.
struct SlowStartDelegate : ui::ApplicationDelegate {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> cover;
    bool settled = false;
    bool didFinishLaunching(ui::Application&, const fnd::Value&) override
    {
        window = ui::Window::make(ui::Screen::main().bounds());
        window->setBackgroundColor(gfx::Color::black());
        window->makeKeyAndVisible();
        // The callback holds a plain this, so the delegate must still be alive a second later and
        // until the animation ends.
        fnd::RunLoop::main().performAfter(1.0, [this] {
            // Set before the animation starts, so a picture taken as soon as hasSettled is true
            // would be too early: the animation has to be waited for as well.
            settled = true;
            cover = ui::View::make(window->bounds());
            cover->setBackgroundColor(gfx::Color::white());
            // The white cover starts invisible over the black window. The middle pixel therefore
            // tells the moment of the picture: black before, grey on the way, white at the end.
            cover->setAlpha(0);
            window->addSubview(cover);
            ui::Animate(0.5, [this] { cover->setAlpha(1); });
        });
        return true;
    }
    bool hasSettled(const ui::Application&) const override { return settled; }
};

// The red, green and blue of the picture's middle pixel; -1 when it cannot be read.
int MiddlePixel(const std::string& png)
{
    // Cairo returns an error surface and not null when it cannot read the file. The status must be
    // checked before the pixels are touched, and the surface is destroyed in either case.
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    // No colour can equal this, since a pixel that was read lies between 0 and 0xFFFFFF.
    int pixel = -1;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(image);
        const int stride = cairo_image_surface_get_stride(image);
        // The stride counts bytes, so the row is found in bytes and only then read as 32-bit
        // pixels.
        const auto* row = cairo_image_surface_get_data(image) + stride * (cairo_image_surface_get_height(image) / 2);
        pixel = static_cast<int>(reinterpret_cast<const uint32_t*>(row)[cairo_image_surface_get_width(image) / 2] & 0xFFFFFF);
    }
    cairo_surface_destroy(image);
    return pixel;
}

// The program's main headless, as `orvanta --png FOLDER` runs it: on the real clock, with
// real animations.
int RunHeadless(const std::string& folder)
{
    // Under a virtual clock the delegate's one-second delay would wait for somebody to move the
    // time on.
    fnd::Clock::install(nullptr);
    ui::SetAnimationsInstant(false);
    const char* argv[] = {"orvanta", "--png", folder.c_str()};
    return ui::ApplicationMain(3, argv, [](const ui::LaunchOptions&) { return std::make_shared<SlowStartDelegate>(); });
}

// Without the fixture's window: the program's own is the only one pictured.
TEST(HeadlessApplication, PicturesTheWindowsOnceTheStartHasComeToRest)
{
    // The program runs in a process of its own, which runs this test again up to here: it
    // takes the folder from its environment.
    constexpr const char* kFolderVariable = "ORV_TEST_HEADLESS_PICTURES";
    const char* given = std::getenv(kFolderVariable);
    // Without the inherited name the child would make a folder of its own, and the parent would
    // look for the picture in an empty one.
    const std::string folder = given ? given : fndtest::MakeTemporaryFolder("orv-headless");
    ASSERT_FALSE(folder.empty());
    // Set before the child is started, which inherits it.
    fndtest::ScopedEnvironment pictures(kFolderVariable, folder);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(RunHeadless(folder)), ::testing::ExitedWithCode(0), "");
    // The cover is added after 1 second and is opaque half a second later. A picture taken at
    // launch would give 0 here.
    EXPECT_EQ(MiddlePixel(folder + "/window0.png"), 0xFFFFFF) << "the window as it came to rest, its animation ended";
    // Only the parent gets this far, since the child exits inside the statement above.
    fnd::FileManager::removeItem(folder, nullptr);
}

// The device an SDL output plays on goes away: SDL says so on the event queue.
void RemoveAudioDevice(ui::SdlBackend& backend, uint32_t device)
{
    SDL_Event e{};
    e.type = SDL_AUDIODEVICEREMOVED;
    // For a removed device SDL gives the id it had when open, not an index into the device list. A
    // capture flag of 0 marks it as a playback device.
    e.adevice.which = device;
    e.adevice.iscapture = 0;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    backend.pumpEvents();
}

// Fills one float per channel for each frame: 256 frames in stereo are 512 values.
void Silence(void*, float* out, int frames, int channels) { std::fill(out, out + frames * channels, 0.0f); }

TEST_F(ApplicationTest, SdlBackendReopensALostAudioDeviceAndInterruptsTheSessionWhileItCannot)
{
    auto shown = SdlTestWindow::open({0, 0, 400, 300});
    if (!shown) GTEST_SKIP() << "SDL video does not start here";
    // The 0 leaves a driver already chosen in the environment alone. It is set before the output
    // is made.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::unique_ptr<audio::Output> output = audio::MakeSdlOutput();
    if (output->open({44100, 2, 256}, Silence, nullptr) != audio::kNoErr) GTEST_SKIP() << output->lastError();
    ASSERT_EQ(output->start(), audio::kNoErr);
    audio::Session& session = audio::Session::shared();
    std::vector<std::string> heard;
    const int token = session.addRouteChangeListener([&](const audio::RouteChange& change) {
        heard.push_back("route " + std::to_string(static_cast<int>(change.reason)) + " " + change.newRoute);
    });
    session.setInterruptionListener(
        [&](audio::InterruptionState state) { heard.push_back(state == audio::InterruptionState::Begin ? "begin" : "end"); });

    // With no refusal the device is open again while the event is handled, so only the route
    // change is heard. With two, the attempt at the loss and the first retry fail; a later retry
    // succeeds and ends the interruption.
    struct Case {
        int refusedOpens;
        int64_t waitMs;
        std::vector<std::string> heard;
    } cases[] = {
        {0, 0, {"route 2 Speaker"}},
        {2, 2500, {"route 2 Speaker", "begin", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refusedOpens << " opens refused");
        // The retries wait on this clock, so the seconds pass only when the test runs it on.
        fndtest::VirtualTime time;
        heard.clear();
        audio::RefuseSdlOutputOpensForTesting(c.refusedOpens);
        // Asked for in each round, because the previous one left the output on a newly opened
        // device.
        const uint32_t lost = audio::SdlDeviceOf(*output);
        ASSERT_NE(lost, 0u);
        RemoveAudioDevice(*shown->backend, lost);
        if (c.refusedOpens > 0) {
            EXPECT_FALSE(output->isRunning()) << "no device while the opens fail";
            time.runMs(1000);
            // The two entries are the route change and the beginning of the interruption; its end
            // must not have come yet.
            EXPECT_EQ(heard.size(), 2u) << "still no device after the first retry";
        }
        time.runMs(c.waitMs);
        EXPECT_EQ(heard, c.heard);
        EXPECT_NE(audio::SdlDeviceOf(*output), 0u) << "the default device is open again";
        EXPECT_TRUE(output->isRunning()) << "and plays as the lost one did";
        RemoveAudioDevice(*shown->backend, lost + 1000);  // not ours: nothing happens
        EXPECT_EQ(heard, c.heard);
    }
    // The session is shared and both callbacks write to the local list, so they are taken off
    // before it goes.
    session.setInterruptionListener(nullptr);
    session.removeRouteChangeListener(token);
    output->close();
}

} // namespace
