/*
 * Drives the program from command line to exit: the arguments become launch options, the options
 * choose between a real backend and headless pictures, and one shared application object then
 * passes life-cycle changes first to its delegate and then to notification observers. Each
 * transition checks the present state first, so a repeated call does nothing. Links and files
 * going out are handed to the desktop's opener, files coming in go to the delegate, and keys run
 * through the added handlers before the quit key is considered. Ending goes through the delegate's
 * reply, and then the main run loop is stopped.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Backend.h"
#include "platform/ui/DesktopScale.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace ui {

Application& Application::shared()
{
    static Application a;
    return a;
}

void Application::post(const char* name) { fnd::NotificationCenter::defaultCenter().post(name, this); }

// The delegate's answer is only returned: the notification and the move to active follow even when
// it is false. A second call returns true without reaching the delegate.
bool Application::launch(const fnd::Value& options)
{
    if (mLaunched) return true;
    mLaunched = true;
    bool ok = mDelegate ? mDelegate->didFinishLaunching(*this, options) : true;
    post(kApplicationDidFinishLaunchingNotification);
    becomeActive();
    return ok;
}

// Works from the active state only. The state changes before the delegate is told, so a delegate
// that calls back in here finds nothing left to do.
void Application::resignActive()
{
    if (mState != ApplicationState::Active) return;
    mState = ApplicationState::Inactive;
    if (mDelegate) mDelegate->willResignActive(*this);
    post(kApplicationWillResignActiveNotification);
}

void Application::becomeActive()
{
    if (mState == ApplicationState::Active) return;
    // Coming from the background passes through inactive first, so the delegate hears
    // willEnterForeground before didBecomeActive.
    if (mState == ApplicationState::Background) enterForeground();
    mState = ApplicationState::Active;
    if (mDelegate) mDelegate->didBecomeActive(*this);
    post(kApplicationDidBecomeActiveNotification);
}

void Application::enterBackground()
{
    if (mState == ApplicationState::Background) return;
    // An active application resigns first; an inactive one has already done so, and the call
    // returns without telling the delegate twice.
    resignActive();
    mState = ApplicationState::Background;
    if (mDelegate) mDelegate->didEnterBackground(*this);
    post(kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground()
{
    if (mState != ApplicationState::Background) return;
    mState = ApplicationState::Inactive;
    if (mDelegate) mDelegate->willEnterForeground(*this);
    post(kApplicationWillEnterForegroundNotification);
}

// The flag is set before anything is called, so a delegate or observer that asks to end again
// cannot start a second round. The run loop is stopped last, after the delegate and the observers
// have had their turn.
void Application::terminate()
{
    if (mTerminating) return;
    mTerminating = true;
    CurrentBackend().applicationTerminating();
    if (mDelegate) mDelegate->willTerminate(*this);
    post(kApplicationWillTerminateNotification);
    fnd::RunLoop::main().stop();
}

void Application::requestTermination()
{
    if (mTerminating || mTerminationRequested) return;
    if (!mDelegate) return terminate();
    // Set before the delegate is asked, because it may reply within the call; set afterwards, the
    // flag would stay up and block later requests.
    mTerminationRequested = true;
    // Shared by all copies of the reply function, so that only the first reply counts, whichever
    // copy it comes through.
    auto replied = std::make_shared<bool>(false);
    mDelegate->applicationShouldTerminate(*this, [this, replied](bool end) {
        if (*replied) return;
        *replied = true;
        mTerminationRequested = false;
        if (end) terminate();
    });
}

BackgroundTaskId Application::beginBackgroundTask(std::function<void()> expirationHandler)
{
    // Ids count up from 1, which leaves 0 to mean an invalid task.
    BackgroundTaskId id = mNextTask++;
    mTasks.push_back({id, std::move(expirationHandler)});
    return id;
}

// Drops the task together with its expiry handler, which is not run. An unknown id removes
// nothing.
void Application::endBackgroundTask(BackgroundTaskId id)
{
    std::erase_if(mTasks, [id](auto& t) { return t.first == id; });
}

bool Application::canOpenURL(const std::string& text)
{
    auto url = fnd::Url::parse(text);
    if (!url) return false;
    return url->scheme() == "http" || url->scheme() == "https" || url->scheme() == "mailto";
}

void Application::setURLOpenerForTesting(std::function<bool(const std::vector<std::string>&)> opener)
{
    mOpener = std::move(opener);
}

// Returns whether the opener was started; how it ended comes later through `finished`.
bool Application::runOpener(std::vector<std::string> argv, std::function<void(bool)> finished)
{
    if (mOpener) {
        const bool ok = mOpener(argv);
        // Put off to the run loop, so that `finished` does not run before the caller has its
        // return value. When the opener refuses, only the false return tells of it.
        if (ok && finished) fnd::RunLoop::main().performAfter(0, [finished] { finished(true); });
        return ok;
    }
    if (!finished) return SpawnDetached(argv);
    const double started = fnd::Clock::nowSeconds();
    return SpawnDetached(argv, [finished, started](bool ok) {
        // A failing exit still counts as opened once the opener has run for kHandOverSeconds: a
        // failure after 2 s reports false, one after 12 s reports true.
        finished(ok || fnd::Clock::nowSeconds() - started >= kHandOverSeconds);
    });
}

bool Application::openURL(const std::string& url, std::function<void(bool)> finished)
{
    if (!canOpenURL(url)) return false;
    return runOpener({"xdg-open", url}, std::move(finished));
}

// With /home/u as the working directory, "a.txt" becomes "/home/u/a.txt". An empty path, or one
// whose working directory cannot be read, comes back unchanged, so callers that need an absolute
// path must check.
static std::string AbsolutePath(const std::string& path)
{
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

bool Application::openFileInDefaultApplication(const std::string& path, std::function<void(bool)> finished)
{
    // Absolute, so that no name can pass for one of the opener's options.
    std::string absolute = AbsolutePath(path);
    if (absolute.empty() || absolute[0] != '/') return false;
    return runOpener({"xdg-open", absolute}, std::move(finished));
}

bool Application::openFile(const std::string& path)
{
    return mDelegate && mDelegate->openURL(*this, fnd::Url::fileUrl(AbsolutePath(path)));
}

bool Application::openFiles(const std::vector<std::string>& paths)
{
    if (!mDelegate || paths.empty()) return false;
    std::vector<fnd::Url> urls;
    urls.reserve(paths.size());
    for (const std::string& path : paths) urls.push_back(fnd::Url::fileUrl(AbsolutePath(path)));
    return mDelegate->openURLs(*this, urls);
}

bool ApplicationDelegate::openURLs(Application& app, const std::vector<fnd::Url>& urls)
{
    bool taken = false;
    // The call stands before `|| taken` so that every URL is offered; the other way round, the
    // first one taken would cut off the rest.
    for (const fnd::Url& url : urls) taken = openURL(app, url) || taken;
    return taken;
}

void Application::setIdleTimerDisabled(bool disabled)
{
    mIdleDisabled = disabled;
    CurrentBackend().setIdleTimerDisabled(disabled);
}

Window* Application::keyWindow() const
{
    for (Window* w : Window::allWindows())
        if (w->isKeyWindow()) return w;
    return nullptr;
}

// The handler is wrapped so that it is skipped once an earlier one has set `taken`. The returned
// token keeps it registered, so the caller has to hold on to it.
fnd::ObserverToken Application::addKeyHandler(KeyHandler handler)
{
    return mKeyHandlers.add(AnyKey{}, [handler = std::move(handler)](const KeyEvent& key, bool& taken) {
        if (!taken) taken = handler(key);
    });
}

bool Application::handleKey(const KeyEvent& key)
{
    bool taken = false;
    // `taken` goes to the handlers by reference and carries their answer back. The quit key is
    // looked at afterwards, so a handler can claim it.
    mKeyHandlers.notify([](const AnyKey&) { return true; }, key, taken);
    if (!taken && key.isQuit()) {
        requestTermination();
        taken = true;
    }
    return taken;
}

std::optional<LaunchOptions> ParseLaunchArguments(int argc, const char* const* argv, std::string& error)
{
    LaunchOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves `i` on to the value, so the loop does not read that word again as an option or a
        // file.
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (a == "--device") {
            auto v = value("--device");
            if (!v) return std::nullopt;
            if (!Device::profileNamed(*v)) {
                error = "unknown device \"" + *v + "\" (ipad, iphone, iphone5 or iphone6)";
                return std::nullopt;
            }
            o.device = *v;
        } else if (a == "--system-version") {
            auto v = value("--system-version");
            if (!v) return std::nullopt;
            o.systemVersion = *v;
        } else if (a == "--png") {
            auto v = value("--png");
            if (!v) return std::nullopt;
            o.pngDir = *v;
        } else if (a == "--scale") {
            auto v = value("--scale");
            if (!v) return std::nullopt;
            char* end = nullptr;
            const float scale = std::strtof(v->c_str(), &end);
            // The empty text needs its own test, since strtof then leaves `end` on the terminator
            // just as a full match does. "2x" stops at the x and is refused; infinity and NaN fail
            // the finite test.
            if (v->empty() || *end != '\0' || !std::isfinite(scale) || scale <= 0 || scale > kLargestScale) {
                error = "--scale needs a number of pixels per point up to 4, taken in quarter steps (1, 1.25, 1.5, ... 4)";
                return std::nullopt;
            }
            // The picture a screen at that scale shows: the desktop's scale is taken the same way.
            o.scale = QuarterStepScale(scale);
        } else if (a.rfind("--", 0) == 0) {
            // The program's own options, with their value when the next word is not an option.
            o.rest.push_back(a);
            // "--home DIR" puts both words in `rest`. A plain word after an unknown option is
            // therefore taken as its value and not as a file to open.
            if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) o.rest.push_back(argv[++i]);
        } else {
            o.files.push_back(a);
        }
    }
    // Checked after the loop because --scale may come before --png.
    if (o.scale && !o.pngDir) {
        error = "--scale is the scale of the --png pictures; the window takes the desktop's (GDK_SCALE)";
        return std::nullopt;
    }
    return o;
}

Backend* MakeSdlBackend();  // SdlBackend.cpp

// A start that has not come to rest by then never will: a song stuck loading, a
// screen that keeps animating. Far beyond what a loaded machine takes.
constexpr double kLongestSettleSeconds = 60;

// Returns 2 for bad arguments, 1 when no backend could be made or the headless windows did not
// settle in time, and 0 otherwise.
int ApplicationMain(int argc, const char* const* argv,
                    const std::function<std::shared_ptr<ApplicationDelegate>(const LaunchOptions&)>& makeDelegate)
{
    std::string error;
    auto options = ParseLaunchArguments(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "orvanta", error.c_str());
        return 2;
    }
    Device::current().setProfile(*Device::profileNamed(options->device));
    if (options->systemVersion) Device::current().setSystemVersion(*options->systemVersion);
    std::unique_ptr<Backend> sdl;
    if (options->scale) SetHeadlessScale(*options->scale);
    if (!options->pngDir) {
        sdl.reset(MakeSdlBackend());
        if (!sdl) return 1;
        // Must come before the delegate is made: windows attach to the backend that is current
        // when they are created.
        InstallBackend(sdl.get());
    }
    auto& app = Application::shared();
    app.setDelegate(makeDelegate(*options));
    app.launch();
    app.openFiles(options->files);
    int status = 0;
    if (options->pngDir) {
        // Headless: every window as it shows once start-up, the files given
        // and the animations they started have come to rest.
        const bool settled = fnd::RunLoop::main().runUntil(
            [&app] { return (!app.delegate() || app.delegate()->hasSettled(app)) && RunningAnimationCount() == 0; },
            kLongestSettleSeconds);
        if (!settled) {
            std::fprintf(stderr, "%s: the windows had not come to rest after %.0f s; pictured as they were\n",
                         argc > 0 ? argv[0] : "orvanta", kLongestSettleSeconds);
            status = 1;
        }
        // Files are numbered in the order of the window list: window0.png, window1.png and so on.
        // They are written before terminate, while the application is still in its settled state.
        int n = 0;
        for (Window* w : Window::allWindows())
            w->snapshot(*options->pngDir + "/window" + std::to_string(n++) + ".png");
        app.terminate();
    } else {
        fnd::RunLoop::main().run();
    }
    // `sdl` is destroyed when this function returns, so the current backend must stop pointing at
    // it first.
    InstallBackend(nullptr);
    return status;
}

} // namespace ui
