#include "shell/OrvantaAppDelegate.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/SoundBankName.h"
#include "library/CloudPlaylistMirror.h"
#include "library/DBRootViewController.h"
#include "library/FileInQueue.h"
#include "library/FilesViewController.h"
#include "library/ORVFilesDataModel.h"
#include "library/RecentlyPlayed.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/media/MprisBridge.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Window.h"
#include "player/karaoke/KaraokeDrawerMeasurer.h"
#include "shell/AppSettings.h"
#include "shell/MainWindowLimits.h"
#include "shell/OrvantaEngineScreens.h"
#include "shell/OrvantaViewController.h"
#include "shell/SettingsStore.h"
#include "shell/StartupViewController.h"
#include "songmodel/MidiFileProbe.h"
#include "util/DeviceTests.h"
#include "util/SandboxPaths.h"
#include "util/StagedCopy.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace {

OrvantaAppDelegate* gSharedDelegate = nullptr;

constexpr double kToggleSelectionSeconds = 0.4;

// The body of the thread started at launch: it has nothing to do here, as
// the platform's one had nothing but its own memory pool.
void myThreadMainMethod() {}

// The file as the file system names it, through the user's links; empty
// (errno set) when it cannot be reached.
std::string RealPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

} // namespace

OrvantaAppDelegate::OrvantaAppDelegate()
    // The main screen exists from the start, as one decoded with the main
    // window would; its view loads when it becomes the window's root.
    : mViewController(ui::ViewController::make<OrvantaViewController>()),
      mEngineScreens(std::make_unique<OrvantaEngineScreens>(*this))
{
    gSharedDelegate = this;
}

OrvantaAppDelegate::~OrvantaAppDelegate()
{
    // The screens use the engine until they are gone, so they go first.
    if (mToggleSelectionTimer) mToggleSelectionTimer->invalidate();
    if (mPendingOpenedSongTimer) mPendingOpenedSongTimer->invalidate();
    mDocWatcher.reset();
    teardownDropBox();
    mSearchFilesDataModel.reset();
    if (mWindow) mWindow->setRootViewController(nullptr);
    mWindow.reset();
    mViewController.reset();
    if (mMySynthEngine) {
        mMySynthEngine->setScreens(nullptr);
        mMySynthEngine->setFilesDataModel(nullptr, {});
    }
    mFilesDataModel.reset();
    mSettingsStore.reset();
    mMySynthEngine.reset();
    mEngineScreens.reset();
    CloudPlaylistMirror::resetShared();
    if (gSharedDelegate == this) gSharedDelegate = nullptr;
}

OrvantaAppDelegate* OrvantaAppDelegate::shared() { return gSharedDelegate; }

bool OrvantaAppDelegate::didFinishLaunching(ui::Application& app, const fnd::Value& options)
{
    (void)options;
    std::thread(myThreadMainMethod).detach();
    gCoreMIDIAvailable = true;
    InstallKaraokeDrawerMeasurer();
    SetSongAlertSink(mEngineScreens.get());

    mMySynthEngine = std::make_unique<MySynthEngine>();
    mMySynthEngine->setScreens(mEngineScreens.get());
    mSettingsStore = std::make_unique<SettingsStore>(fnd::UserDefaults::standard(), mMySynthEngine.get());
    registerDefaults();
    loadDefaults();

    mMySynthEngine->setupDLSSynth();
    if (gCoreMIDIAvailable) mMySynthEngine->setupCoreMIDI();
    loadMoreDefaults();

    // SDL turns the screen saver off when it starts; the setting decides.
    app.setIdleTimerDisabled(!gAllowSleeping);
    ui::StatusBar::shared().setHidden(true);
    decideScreenFlags();

    mWindow = ui::Window::make(ui::Screen::main().bounds());
    const ui::DeviceProfile& device = ui::Device::current().profile();
    mWindow->setMinimumSizes(MainWindowMinimumSize(device, false), MainWindowMinimumSize(device, true));
    mWindow->setRootViewController(ui::ViewController::make<StartupViewController>());
    mWindow->makeKeyAndVisible();
    mEngineScreens->showPendingAlerts();

    // A desktop user changes subfolders from a file manager as well.
    mDocWatcher = std::make_unique<fnd::DirectoryWatcher>(DocumentsDirectoryPath(), [this] { directoryDidChange(); },
                                                          fnd::RunLoop::main(), fnd::DirectoryWatcher::kQuietSeconds,
                                                          fnd::DirectoryWatcher::Scope::WholeTree);
    if (!mDocWatcher->isWatching()) std::printf("OrvantaAppDelegate: %s\n", mDocWatcher->error().c_str());
    mToggleSelectionTimer = fnd::RunLoop::main().scheduleTimer(kToggleSelectionSeconds, true,
                                                               [this](fnd::Timer&) { toggleSelectionTimerSelector(); });
    setupDropBox();
    RecentlyPlayed::createPlaylistIfNotExisting();
    // Desktop notifications need no permission: nothing to register. The
    // desktop's media controls see the player once it runs.
    media::MprisBridge::shared().start();
    return true;
}

void OrvantaAppDelegate::decideScreenFlags()
{
    gShowStatusBarInPortrait = false;
    gTallPhoneScreen = 0;
    gTallerPhoneScreen = 0;
    if (ui::Device::current().isPad()) {
        gShowStatusBarInPortrait = true;
        return;
    }
    const gfx::Rect screen = ui::Screen::main().bounds();
    const float longSide = std::max(screen.width(), screen.height());
    if (longSide > 480) {
        gShowStatusBarInPortrait = true;
        ui::StatusBar::shared().setHidden(false);
    }
    if (longSide > 568) gTallPhoneScreen = 1;
    if (longSide > 667) gTallerPhoneScreen = 1;
    // The 4-inch phone's list rows have no room for tempo and key.
    if (longSide > 480 && longSide <= 568) gDisplayBPMKeySignature = 0;
}

void OrvantaAppDelegate::loadViewControllerAndMore()
{
    if (!mWindow || mWindow->rootViewController() == mViewController) return;
    mFilesDataModel = ORVFilesDataModel::initWithDocumentsFolderContent();
    std::weak_ptr<ORVFilesDataModel> model = mFilesDataModel;
    mMySynthEngine->setFilesDataModel(mFilesDataModel.get(), [model] {
        auto m = model.lock();
        return m && m->DLSArray() ? *m->DLSArray() : std::vector<std::string>{};
    });
    if (gSearchInEveryFolder)
        mSearchFilesDataModel = ORVFilesDataModel::initWithPathOnSecondaryThread(DocumentsDirectoryPath(), true);
    mWindow->setRootViewController(mViewController);
    mWindow->setTintColor(gfx::Color::black());
    mMySynthEngine->setMidiManager(gWhatMidiManager.load());
    CloudPlaylistMirror::shared().setup_iCloudKeyValueStore(mViewController.get());
    if (!mPendingOpenedSong.empty()) {
        // Once the main screen has been laid out and the Files list shows.
        mPendingOpenedSongTimer = fnd::RunLoop::main().performAfter(0, [this] {
            const std::string song = std::move(mPendingOpenedSong);
            mPendingOpenedSong.clear();
            showOpenedSong(song);
        });
    }
}

void OrvantaAppDelegate::willResignActive(ui::Application& app)
{
    (void)app;
    saveDefaults();
}

void OrvantaAppDelegate::willTerminate(ui::Application& app)
{
    (void)app;
    saveDefaults();
    media::MprisBridge::shared().stop();
    if (mToggleSelectionTimer) mToggleSelectionTimer->invalidate();
    mToggleSelectionTimer.reset();
    mDocWatcher.reset();
    teardownDropBox();
}

unsigned OrvantaAppDelegate::supportedInterfaceOrientationsForWindow() const { return ui::OrientationMaskAll; }

// ------------------------------------------------------------ opened files

bool OrvantaAppDelegate::openURL(ui::Application& app, const fnd::Url& url)
{
    (void)app;
    // A link has nothing to do here: the cloud storage's sign-in ends in its
    // own dialog (sessionDidEndSignIn), not in a callback link.
    if (!url.isFileUrl()) return true;
    const std::string& path = url.path();
    const std::string name = fnd::LastPathComponent(path);
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
        mEngineScreens->showOKAlert(fnd::Localized("The file could not be opened."), name + "\n" + std::strerror(errno));
        return false;
    }
    // Only a plain file is read: a folder is no song, and a pipe or device would never end.
    int format = 0;
    if (S_ISREG(st.st_mode) && ProbeMidiFileFormat(path.c_str(), format)) {
        std::string imported;
        if (importFileFromURL(url, true, &imported)) showOpenedSong(imported);
        return true;
    }
    char bankName[256];
    uint8_t isBank = 0;
    if (S_ISREG(st.st_mode)) ReadSoundBankName(path.c_str(), bankName, sizeof bankName, &isBank);
    if (isBank) {
        importFileFromURL(url, false);
        return true;
    }
    // Refused, and left where it is: it is the user's own file.
    mEngineScreens->showOKAlert(fnd::Localized("This is not a MIDI file."), name);
    return false;
}

bool OrvantaAppDelegate::importFileFromURL(const fnd::Url& url, bool acceptDuplicate, std::string* destinationPath)
{
    const std::string source = RealPath(url.path());
    const std::string name = fnd::LastPathComponent(url.path());
    const std::string documents = RealPath(DocumentsDirectoryPath());
    if (!source.empty() && !documents.empty() && IsInsideFolder(source, documents)) {
        if (destinationPath) *destinationPath = DocumentsDirectoryPath() + source.substr(documents.size());
        return true;
    }

    std::string destination = fnd::AppendingPathComponent(DocumentsDirectoryPath(), name);
    if (fnd::FileManager::fileExists(destination)) {
        if (!acceptDuplicate) return false;
        destination = MakeUniqueFilePath(destination, "-");
    }
    // The lists read the new file themselves; the folder watch is not to take it for someone else's.
    FilesViewController::incrementPreventKQueueMonitoring(1);
    fnd::FileError error;
    const bool copied = !source.empty() && CopyFileIntoPlace(source, destination, &error);
    if (source.empty()) error.message = std::strerror(errno);
    if (!copied) mEngineScreens->showOKAlert(fnd::Localized("The file could not be copied into Documents."), name + "\n" + error.message);
    if (copied && destinationPath) *destinationPath = destination;
    return copied;
}

void OrvantaAppDelegate::showOpenedSong(const std::string& path)
{
    FilesViewController* files = mViewController ? mViewController->filesRootViewController() : nullptr;
    if (!files || !mWindow || mWindow->rootViewController() != mViewController) {
        if (mPendingOpenedSong.empty()) mPendingOpenedSong = path;
        return;
    }
    files->view();
    files->revealAndLoadFile(path);
}

// --------------------------------------------------------- timers, watcher

void OrvantaAppDelegate::toggleSelectionTimerSelector()
{
    if (gFileInQueue && gFileInQueue->isValid()) gFileInQueue->blink();
}

void OrvantaAppDelegate::directoryDidChange()
{
    fnd::NotificationCenter::defaultCenter().post(kDocumentsChangedNotification, nullptr);
}

// ------------------------------------------------------------ cloud storage

void OrvantaAppDelegate::setupDropBox()
{
    if (!cloud::WebDavSession::sharedSession()) {
        auto session = cloud::WebDavSession::make();
        session->setDelegate(this);
        cloud::WebDavSession::setSharedSession(std::move(session));
    }
    cloud::WebDavSession::setNetworkRequestDelegate(this);
}

void OrvantaAppDelegate::teardownDropBox()
{
    if (auto session = cloud::WebDavSession::sharedSession(); session && session->delegate() == this) {
        session->setDelegate(nullptr);
        cloud::WebDavSession::setSharedSession(nullptr);
    }
    if (cloud::WebDavSession::networkRequestDelegate() == this) cloud::WebDavSession::setNetworkRequestDelegate(nullptr);
}

void OrvantaAppDelegate::sessionDidReceiveAuthorizationFailure(cloud::WebDavSession& session, const std::string& userId)
{
    (void)session;
    (void)userId;
}

void OrvantaAppDelegate::sessionDidEndSignIn(cloud::WebDavSession& session)
{
    (void)session;
    fnd::NotificationCenter::defaultCenter().post(kDropBoxHandleOpenURLNotification, nullptr);
}

void OrvantaAppDelegate::networkRequestStarted()
{
    if (++mNetworkRequests == 1) ui::StatusBar::shared().setNetworkActivityIndicatorVisible(true);
}

void OrvantaAppDelegate::networkRequestStopped()
{
    if (mNetworkRequests == 0) return;
    if (--mNetworkRequests == 0) ui::StatusBar::shared().setNetworkActivityIndicatorVisible(false);
}

// ------------------------------------------------------------------ settings

void OrvantaAppDelegate::registerDefaults() { mSettingsStore->registerDefaults(); }

void OrvantaAppDelegate::loadDefaults() { mSettingsStore->loadDefaults(); }

void OrvantaAppDelegate::loadMoreDefaults() { mSettingsStore->loadMoreDefaults(); }

void OrvantaAppDelegate::saveDefaults()
{
    if (mSettingsStore && !mSettingsStore->saveDefaults())
        std::printf("OrvantaAppDelegate::saveDefaults()  the settings could not be written\n");
}
