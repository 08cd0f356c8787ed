#pragma once
// The application delegate: it launches the program in a fixed order, owns
// the long-lived objects (the window, the main screen, the one engine, the
// files data models of Documents, the Documents folder watcher, the blink
// timer of the queued file) for the whole run, takes the files handed to
// the program (command line, dropped on the window, a file manager's "open
// with") into Documents, and saves the settings on the way out.
//
// Every screen reaches the engine, the main screen and the two files data
// models through `OrvantaAppDelegate::shared()` and the accessors below.

#include "platform/cloud/WebDavSession.h"
#include "platform/foundation/DirectoryWatcher.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/Application.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class AlertView;
class Window;
}
class MySynthEngine;
class ORVFilesDataModel;
class OrvantaEngineScreens;
class OrvantaViewController;
class SettingsStore;

// The "Save edits?" question asked before the program ends at the user's request.
inline constexpr int kQuitSaveEditsAlertTag = 11534;

class OrvantaAppDelegate final : public ui::ApplicationDelegate,
                                 public cloud::WebDavSessionDelegate,
                                 public cloud::NetworkRequestDelegate {
public:
    OrvantaAppDelegate();
    ~OrvantaAppDelegate() override;
    OrvantaAppDelegate(const OrvantaAppDelegate&) = delete;
    OrvantaAppDelegate& operator=(const OrvantaAppDelegate&) = delete;

    // The delegate of the running program; null before it is made and after it is gone.
    static OrvantaAppDelegate* shared();

    // --- The long-lived objects ---
    const std::shared_ptr<ui::Window>& window() const { return mWindow; }
    void setWindow(std::shared_ptr<ui::Window> window) { mWindow = std::move(window); }
    const std::shared_ptr<OrvantaViewController>& viewController() const { return mViewController; }
    void setViewController(std::shared_ptr<OrvantaViewController> controller) { mViewController = std::move(controller); }
    MySynthEngine* mySynthEngine() const { return mMySynthEngine.get(); }
    // The Documents folder's model, made when the start-up screen has shown.
    const std::shared_ptr<ORVFilesDataModel>& filesDataModel() const { return mFilesDataModel; }
    // The whole tree's model for the search; null unless "SearchInEveryFolder".
    const std::shared_ptr<ORVFilesDataModel>& searchFilesDataModel() const { return mSearchFilesDataModel; }
    void setSearchFilesDataModel(std::shared_ptr<ORVFilesDataModel> model) { mSearchFilesDataModel = std::move(model); }
    fnd::DirectoryWatcher* docWatcher() const { return mDocWatcher.get(); }
    void setDocWatcher(std::unique_ptr<fnd::DirectoryWatcher> watcher) { mDocWatcher = std::move(watcher); }
    SettingsStore& settingsStore() const { return *mSettingsStore; }

    // --- The application's life cycle ---
    bool didFinishLaunching(ui::Application& app, const fnd::Value& options) override;
    void willResignActive(ui::Application& app) override;
    void willTerminate(ui::Application& app) override;
    // Closing the window or Ctrl+Q: an edited song's edits are settled first
    // ("Save edits?" with Cancel, which keeps the program running).
    void applicationShouldTerminate(ui::Application& app, std::function<void(bool)> reply) override;
    // A file handed to the program, or a link to it: a MIDI file is copied
    // into Documents, a sound bank too when its name is free; anything else
    // is refused with an alert. The file itself is never changed, moved or
    // deleted. False only for a refused file. A song is then shown in the
    // Files tab and loaded as a tap on its row would (the first of those
    // given at launch, once the main screen shows; while a "Save edits?"
    // question is open, once it is answered Yes or No).
    bool openURL(ui::Application& app, const fnd::Url& url) override;
    // Files handed over together (a command line, one drop, a later start's
    // hand-over) are one operation: each is taken as openURL takes it, but
    // only the first song that loads is loaded (and goes into Recently
    // Played), and one alert names the files refused or failed, with why.
    // A single file is openURL's.
    bool openURLs(ui::Application& app, const std::vector<fnd::Url>& urls) override;
    // Once the main screen has followed the start-up screen and the files
    // given before it showed have loaded or failed.
    bool hasSettled(const ui::Application& app) const override;

    // The start-up screen's call, once it has shown: the files data models,
    // then the main screen as the window's root.
    void loadViewControllerAndMore();
    // Copies the file into Documents under its own name; a taken name gets
    // "-" and the first free number (with `acceptDuplicate`) or leaves
    // everything as it is (without). A file already in Documents stays where
    // it is. True when the file is now in Documents (at `destination`); a
    // copy that failed says why in `failure`.
    bool importFileFromURL(const fnd::Url& url, bool acceptDuplicate, std::string* destination = nullptr,
                           std::string* failure = nullptr);
    // The blink timer's tick: the queued file's row blinks.
    void toggleSelectionTimerSelector();
    // The folder watcher's call: something in Documents changed.
    void directoryDidChange();
    unsigned supportedInterfaceOrientationsForWindow() const;

    // --- The cloud-storage client's shared session ---
    // Once: the shared session (with this delegate), and this delegate told of every request.
    void setupDropBox();
    void teardownDropBox();
    void sessionDidReceiveAuthorizationFailure(cloud::WebDavSession& session, const std::string& userId) override;
    // A finished sign-in stands where the sign-in's callback link would arrive.
    void sessionDidEndSignIn(cloud::WebDavSession& session) override;
    // The status bar's network activity shows while any request runs.
    void networkRequestStarted() override;
    void networkRequestStopped() override;
    int runningNetworkRequests() const { return mNetworkRequests; }

    // --- Settings persistence, in the launch order ---
    void registerDefaults();
    void loadDefaults();
    void loadMoreDefaults();
    void saveDefaults();

private:
    void decideScreenFlags();
    // A file handed to the program, as taking it left it.
    struct OpenedFile {
        std::string name;     // its own name, as the user knows it
        std::string song;     // the song's place in Documents; empty for no song
        std::string problem;  // why it was refused or did not load; empty when all went well
        std::string detail;   // the system's reason, when there is one
        bool taken = false;   // a MIDI file or a sound bank
    };
    // Refuses, copies and classifies; shows nothing.
    OpenedFile takeOpenedFile(const fnd::Url& url);
    void showOpenedSong(const std::string& path);
    // Loads the first song of those handed over together that loads, then
    // names every problem in one alert (once the main screen shows).
    void loadFirstOpenedSong(std::vector<OpenedFile> opened);
    // Adds the problems to the alert that tells them while it is on the screen, else shows one.
    void showOpenedFilesProblems(const std::vector<OpenedFile>& opened);

    std::shared_ptr<ui::Window> mWindow;
    std::shared_ptr<OrvantaViewController> mViewController;
    std::unique_ptr<MySynthEngine> mMySynthEngine;
    std::unique_ptr<SettingsStore> mSettingsStore;
    std::unique_ptr<OrvantaEngineScreens> mEngineScreens;
    std::shared_ptr<ORVFilesDataModel> mFilesDataModel;
    std::shared_ptr<ORVFilesDataModel> mSearchFilesDataModel;
    std::unique_ptr<fnd::DirectoryWatcher> mDocWatcher;
    fnd::TimerRef mToggleSelectionTimer;
    std::vector<OpenedFile> mPendingOpened;   // given before the main screen showed
    // The files the problems alert on the screen tells of, and that alert.
    std::vector<OpenedFile> mToldProblems;
    std::weak_ptr<ui::AlertView> mProblemsAlert;
    fnd::TimerRef mPendingOpenedSongTimer;
    int mNetworkRequests = 0;
};
