#pragma once
// The application: its delegate's life-cycle calls and their notifications,
// background tasks, URLs opened outside the program, files handed to it, the
// idle timer, and the program's main function that ties the device profile,
// the backend and the run loop together.

#include "platform/foundation/ObserverList.h"
#include "platform/foundation/Url.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/foundation/Value.h"
#include "platform/ui/KeyEvent.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Window;


class Application;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching(Application&, const fnd::Value& options) { (void)options; return true; }
    virtual void willResignActive(Application&) {}
    virtual void didBecomeActive(Application&) {}
    virtual void didEnterBackground(Application&) {}
    virtual void willEnterForeground(Application&) {}
    virtual void willTerminate(Application&) {}
    // The user asks the program to end (its window's close button, Ctrl+Q):
    // `reply` with true ends it, with false keeps it running, at once or
    // later (once a question is answered). By default it ends at once.
    virtual void applicationShouldTerminate(Application&, std::function<void(bool terminate)> reply) { reply(true); }
    // A file or link handed to the program; false when it was not taken.
    virtual bool openURL(Application&, const fnd::Url& url) { (void)url; return false; }
    // Files handed over together (a command line, one drop): by default each
    // as its own openURL. True when any was taken.
    virtual bool openURLs(Application& app, const std::vector<fnd::Url>& urls);
    // Whether what the launch and the files given to it set going has come to
    // rest: the screen the user works on shows, each file has loaded or failed.
    // The headless pictures wait for it, however long a busy machine takes.
    virtual bool hasSettled(const Application&) const { return true; }
};

enum class ApplicationState { Inactive, Active, Background };

using BackgroundTaskId = unsigned;
inline constexpr BackgroundTaskId kInvalidBackgroundTask = 0;

class Application {
public:
    static Application& shared();

    void setDelegate(std::shared_ptr<ApplicationDelegate> d) { mDelegate = std::move(d); }
    ApplicationDelegate* delegate() const { return mDelegate.get(); }
    ApplicationState state() const { return mState; }

    // --- The life cycle, as the backend (or a test) reports it ---
    bool launch(const fnd::Value& options = {});
    void resignActive();
    void becomeActive();
    void enterBackground();
    void enterForeground();
    void terminate();
    bool isTerminating() const { return mTerminating; }
    // The user's request to end the program: the delegate decides
    // (`applicationShouldTerminate`). A request while one waits for the
    // delegate's reply does nothing more.
    void requestTermination();

    // Work that would be cut short on a phone simply goes on here; the
    // expiry handler is kept and never needs to run while the program lives.
    BackgroundTaskId beginBackgroundTask(std::function<void()> expirationHandler = {});
    void endBackgroundTask(BackgroundTaskId id);
    size_t backgroundTaskCount() const { return mTasks.size(); }

    // http, https and mailto open with the desktop's opener (no shell); false
    // for another scheme or when it cannot be started. `finished` runs once
    // the opener has ended, with whether it opened the link (see below).
    bool openURL(const std::string& url, std::function<void(bool opened)> finished = {});
    static bool canOpenURL(const std::string& url);
    // A file opened with the desktop's default application for its type
    // (the opener, no shell); false when the opener cannot be started.
    // `finished` runs once the opener has ended, with whether it opened the file.
    bool openFileInDefaultApplication(const std::string& path, std::function<void(bool opened)> finished = {});
    // An opener that has not ended this long after it started is taken to
    // have handed its link or file over: it waits for the application it
    // started, whose own exit status is no longer about opening it.
    static constexpr double kHandOverSeconds = 10;
    // For tests: what runs the opener (argv) for links and files; the default spawns it.
    void setURLOpenerForTesting(std::function<bool(const std::vector<std::string>& argv)> opener);
    // A file from the command line or dropped on a window: the delegate's openURL.
    bool openFile(const std::string& path);
    // Files handed over together: the delegate's openURLs.
    bool openFiles(const std::vector<std::string>& paths);

    bool isIdleTimerDisabled() const { return mIdleDisabled; }
    void setIdleTimerDisabled(bool disabled);

    Window* keyWindow() const;

    // The program's own keys: what no text field, alert, popover or search
    // took (KeyRouting.h). Handlers are asked in the order they were added
    // until one says it took the key; each stays until its token goes. Ctrl+Q
    // that none took is the request to end (`requestTermination`).
    using KeyHandler = std::function<bool(const KeyEvent&)>;
    [[nodiscard]] fnd::ObserverToken addKeyHandler(KeyHandler handler);
    bool handleKey(const KeyEvent& key);

private:
    bool runOpener(std::vector<std::string> argv, std::function<void(bool opened)> finished);
    void post(const char* name);
    std::shared_ptr<ApplicationDelegate> mDelegate;
    ApplicationState mState = ApplicationState::Inactive;
    bool mLaunched = false;
    bool mTerminating = false;
    bool mTerminationRequested = false;
    bool mIdleDisabled = false;
    BackgroundTaskId mNextTask = 1;
    std::vector<std::pair<BackgroundTaskId, std::function<void()>>> mTasks;
    std::function<bool(const std::vector<std::string>&)> mOpener;
    struct AnyKey {};
    fnd::ObserverList<AnyKey, const KeyEvent&, bool&> mKeyHandlers;
};

// What the command line asks for. Unknown options are errors with a message.
struct LaunchOptions {
    std::string device = "ipad";
    std::optional<std::string> systemVersion;
    std::vector<std::string> files;
    std::optional<std::string> pngDir;  // headless: write each window's picture here once settled
    std::optional<float> scale;         // the pictures' pixels per point (with pngDir only)
    std::vector<std::string> rest;      // options for the program itself (--home DIR, ...)
};
// nullopt with `error` set for an unknown device, a missing value or a
// scale that is no number of pixels per point, or comes without --png.
std::optional<LaunchOptions> ParseLaunchArguments(int argc, const char* const* argv, std::string& error);

// Applies the device profile, starts the backend (SDL unless --png), makes
// the delegate, launches, runs the main loop until termination.
int ApplicationMain(int argc, const char* const* argv,
                    const std::function<std::shared_ptr<ApplicationDelegate>(const LaunchOptions&)>& makeDelegate);

} // namespace ui
