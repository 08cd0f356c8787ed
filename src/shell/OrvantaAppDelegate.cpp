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
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OutgoingFiles.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/graphics/Color.h"
#include "platform/media/MprisBridge.h"
#include "platform/midi/AlsaSequencer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Window.h"
#include "player/karaoke/KaraokeDrawerMeasurer.h"
#include "settings/MidiDeviceScreens.h"
#include "shell/AppSettings.h"
#include "shell/MainWindowLimits.h"
#include "shell/OrvantaEngineScreens.h"
#include "shell/OrvantaViewController.h"
#include "shell/SettingsStore.h"
#include "shell/StartupViewController.h"
#include "shell/UnsavedEdits.h"
#include "songmodel/MidiFileProbe.h"
#include "util/DeviceTests.h"
#include "util/SandboxPaths.h"
#include "util/StagedCopy.h"
#include "util/TextFormat.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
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

// Where MIDI reaches nothing, the outputs an earlier run pointed at MIDI ports
// (the song's, and the click's own) play on the synthesiser instead, and that
// is kept. Whether any did.
bool MidiOutputsGiveWayToTheSynth(MySynthEngine& engine)
{
    bool gaveWay = false;
    if (gWhatMidiManager.load() == kOutputCoreMIDI) {
        engine.setMidiManager(kOutputSynth);
        gaveWay = true;
    }
    if (gWhatClickOutputUnit.load() == kClickToMidiDevice) {
        gWhatClickOutputUnit.store(kClickToSynth);
        UpdateClickChannel();
        NoteSettingsChanged();
        gaveWay = true;
    }
    return gaveWay;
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
    // Files handed to other programs in earlier runs have had their day.
    fnd::RemoveStaleOutgoingFiles();
    std::thread(myThreadMainMethod).detach();
    // Without the ALSA sequencer MIDI reaches nothing: the MIDI output is not offered.
    gCoreMIDIAvailable = midi::IsMidiAvailable();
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
    mSettingsStore->setSaveFailureHandler([this](const std::string& reason) {
        mEngineScreens->showOKAlert(fnd::Localized("The settings could not be saved."),
                                    reason + "\n\n" + fnd::Localized("They stay in effect while the program runs and are saved with the next change."));
    });
    mSettingsStore->saveSoonAfterChanges();
    if (!gCoreMIDIAvailable && MidiOutputsGiveWayToTheSynth(*mMySynthEngine))
        mEngineScreens->showOKAlert(fnd::Localized(kMidiOutputUnavailableTitle), MidiOutputUnavailableText());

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
    // The 4-inch phone's list rows have no room for tempo and key: this
    // run's lists leave them out, without changing what the other layouts
    // of the same home show.
    if (longSide > 480 && longSide <= 568) mSettingsStore->holdForThisRun("DisplayBPMKeySignature", fnd::Value(0));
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
    if (!mPendingOpened.empty()) {
        // Once the main screen has been laid out and the Files list shows.
        mPendingOpenedSongTimer = fnd::RunLoop::main().performAfter(0, [this] {
            std::vector<OpenedFile> opened = std::move(mPendingOpened);
            mPendingOpened.clear();
            if (opened.size() == 1 && opened.front().problem.empty())
                showOpenedSong(opened.front().song);
            else
                loadFirstOpenedSong(std::move(opened));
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
    // Too late to tell anyone on the screen: the line on standard error stays.
    if (mSettingsStore) mSettingsStore->setSaveFailureHandler(nullptr);
    // What the song picker of an open playlist added goes to the writer below.
    if (mViewController) mViewController->endPlaylistEditing();
    SaveUnsavedEditsUnasked();
    saveDefaults();
    // The program may end on return: the settings and playlists on their way
    // to the disk land first, and a refusal still gets its line on standard error.
    fnd::BackgroundFileWriter::shared().drain();
    media::MprisBridge::shared().stop();
    if (mToggleSelectionTimer) mToggleSelectionTimer->invalidate();
    mToggleSelectionTimer.reset();
    mDocWatcher.reset();
    teardownDropBox();
}

void OrvantaAppDelegate::applicationShouldTerminate(ui::Application& app, std::function<void(bool)> reply)
{
    (void)app;
    if (SettleUnsavedEdits(kQuitSaveEditsAlertTag, reply)) reply(true);
}

unsigned OrvantaAppDelegate::supportedInterfaceOrientationsForWindow() const { return ui::OrientationMaskAll; }

// ------------------------------------------------------------ opened files

bool OrvantaAppDelegate::openURL(ui::Application& app, const fnd::Url& url)
{
    (void)app;
    // A link has nothing to do here: the cloud storage's sign-in ends in its
    // own dialog (sessionDidEndSignIn), not in a callback link.
    if (!url.isFileUrl()) return true;
    const OpenedFile opened = takeOpenedFile(url);
    if (!opened.problem.empty())
        mEngineScreens->showOKAlert(opened.problem, opened.detail.empty() ? opened.name : opened.name + "\n" + opened.detail);
    if (!opened.song.empty()) showOpenedSong(opened.song);
    return opened.taken;
}

bool OrvantaAppDelegate::openURLs(ui::Application& app, const std::vector<fnd::Url>& urls)
{
    if (urls.size() == 1) return openURL(app, urls.front());
    std::vector<OpenedFile> opened;
    bool taken = false;
    for (const fnd::Url& url : urls) {
        if (!url.isFileUrl()) continue;
        opened.push_back(takeOpenedFile(url));
        taken = opened.back().taken || taken;
    }
    loadFirstOpenedSong(std::move(opened));
    return taken;
}

bool OrvantaAppDelegate::hasSettled(const ui::Application& app) const
{
    (void)app;
    return mWindow && mWindow->rootViewController() == mViewController && mPendingOpened.empty();
}

OrvantaAppDelegate::OpenedFile OrvantaAppDelegate::takeOpenedFile(const fnd::Url& url)
{
    const std::string& path = url.path();
    OpenedFile opened;
    opened.name = fnd::LastPathComponent(path);
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
        opened.problem = fnd::Localized("The file could not be opened.");
        opened.detail = std::strerror(errno);
        return opened;
    }
    // Only a plain file is read: a folder is no song, and a pipe or device would never end.
    int format = 0;
    if (S_ISREG(st.st_mode) && ProbeMidiFileFormat(path.c_str(), format)) {
        opened.taken = true;
        if (!importFileFromURL(url, true, &opened.song, &opened.detail))
            opened.problem = fnd::Localized("The file could not be copied into Documents.");
        return opened;
    }
    char bankName[256];
    uint8_t isBank = 0;
    if (S_ISREG(st.st_mode)) ReadSoundBankName(path.c_str(), bankName, sizeof bankName, &isBank);
    if (isBank) {
        opened.taken = true;
        // A bank whose name is taken stays where it is, said or not.
        std::string ignored;
        if (!importFileFromURL(url, false, &ignored, &opened.detail)) {
            if (!opened.detail.empty()) opened.problem = fnd::Localized("The file could not be copied into Documents.");
        } else if (mFilesDataModel) {
            // The copy is the program's own change, which the folder watch passes
            // over: the bank list is read again here, so that the bank shows at once.
            fnd::NotificationCenter::defaultCenter().post(kRescanFilesNotification, mFilesDataModel.get());
        }
        return opened;
    }
    // Refused, and left where it is: it is the user's own file.
    const char* unplayable = S_ISREG(st.st_mode) ? UnplayableFormatMessage(path.c_str()) : nullptr;
    opened.problem = unplayable ? unplayable : fnd::Localized("This is not a MIDI file.");
    return opened;
}

bool OrvantaAppDelegate::importFileFromURL(const fnd::Url& url, bool acceptDuplicate, std::string* destinationPath,
                                           std::string* failure)
{
    const std::string source = RealPath(url.path());
    const std::string documents = RealPath(DocumentsDirectoryPath());
    if (!source.empty() && !documents.empty() && IsInsideFolder(source, documents)) {
        if (destinationPath) *destinationPath = DocumentsDirectoryPath() + source.substr(documents.size());
        return true;
    }

    std::string destination = fnd::AppendingPathComponent(DocumentsDirectoryPath(), fnd::LastPathComponent(url.path()));
    if (fnd::FileManager::fileExists(destination)) {
        if (!acceptDuplicate) return false;
        destination = MakeUniqueFilePath(destination, "-");
    }
    // The lists read the new file themselves; the folder watch is not to take it for someone else's.
    FilesViewController::incrementPreventKQueueMonitoring(1);
    fnd::FileError error;
    const bool copied = !source.empty() && CopyFileIntoPlace(source, destination, &error);
    if (source.empty()) error.message = std::strerror(errno);
    if (!copied && failure) *failure = error.message;
    if (copied && destinationPath) *destinationPath = destination;
    return copied;
}

void OrvantaAppDelegate::showOpenedSong(const std::string& path)
{
    // Asked for after whatever the open question is about, and only when it was not cancelled.
    if (AfterOpenUnsavedEditsQuestion([path](bool settled) {
            if (settled && shared()) shared()->showOpenedSong(path);
        }))
        return;
    FilesViewController* files = mViewController ? mViewController->filesRootViewController() : nullptr;
    if (!files || !mWindow || mWindow->rootViewController() != mViewController) {
        if (mPendingOpened.empty()) {
            OpenedFile song;
            song.name = fnd::LastPathComponent(path);
            song.song = path;
            mPendingOpened.push_back(std::move(song));
        }
        return;
    }
    files->view();
    files->revealAndLoadFile(path);
}

void OrvantaAppDelegate::loadFirstOpenedSong(std::vector<OpenedFile> opened)
{
    FilesViewController* files = mViewController ? mViewController->filesRootViewController() : nullptr;
    if (!files || !mWindow || mWindow->rootViewController() != mViewController) {
        std::move(opened.begin(), opened.end(), std::back_inserter(mPendingOpened));
        return;
    }
    if (AfterOpenUnsavedEditsQuestion([opened](bool settled) {
            if (!shared()) return;
            if (settled)
                shared()->loadFirstOpenedSong(opened);
            else
                shared()->showOpenedFilesProblems(opened);
        }))
        return;
    files->view();
    // The songs are tried in the order given; those that fail say why in the one alert.
    std::string failure;
    mMySynthEngine->setLoadFailureReport([&failure](const std::string&, const std::string& reason) { failure = reason; });
    bool listsRead = false;
    for (OpenedFile& file : opened) {
        if (file.song.empty()) continue;
        failure.clear();
        if (files->revealAndLoadFile(file.song, !listsRead)) break;
        listsRead = true;
        if (!failure.empty()) file.problem = failure;
        // A question about the loaded song's edits is open: its answer loads this one.
        if (gSaveEditsAlertShowing) break;
    }
    mMySynthEngine->setLoadFailureReport({});
    showOpenedFilesProblems(opened);
}

void OrvantaAppDelegate::showOpenedFilesProblems(const std::vector<OpenedFile>& opened)
{
    std::vector<const OpenedFile*> problems;
    for (const OpenedFile& file : opened)
        if (!file.problem.empty()) problems.push_back(&file);
    if (problems.empty()) return;
    // Batches handed over one after another are told in the one alert on the screen.
    std::shared_ptr<ui::AlertView> shown = mProblemsAlert.lock();
    if (!shown || !shown->isVisible()) {
        shown.reset();
        mToldProblems.clear();
    }
    for (const OpenedFile* file : problems) mToldProblems.push_back(*file);

    // Hundreds of damaged files share a few reasons: one line per reason,
    // naming its first few files, keeps the alert on the screen.
    constexpr size_t kNamesPerReason = 3;
    struct Reason {
        std::string text;
        std::vector<std::string> names;
        size_t count = 0;
    };
    std::vector<Reason> reasons;
    for (const OpenedFile& file : mToldProblems) {
        std::string text = file.detail.empty() ? file.problem : file.problem + " (" + file.detail + ")";
        std::replace(text.begin(), text.end(), '\n', ' ');
        auto reason = std::find_if(reasons.begin(), reasons.end(), [&](const Reason& r) { return r.text == text; });
        if (reason == reasons.end()) reason = reasons.insert(reasons.end(), Reason{std::move(text), {}, 0});
        if (++reason->count <= kNamesPerReason) reason->names.push_back(fnd::MakeValidUtf8(file.name));
    }
    std::string message;
    for (const Reason& reason : reasons) {
        std::string names;
        for (const std::string& name : reason.names) names += (names.empty() ? "" : ", ") + name;
        if (reason.count > reason.names.size())
            names += " " + FillPlaceholders(fnd::Localized("and %d more"), {std::to_string(reason.count - reason.names.size())});
        message += (message.empty() ? "" : "\n") + names + ": " + reason.text;
    }
    if (shown) return shown->setMessage(message);
    auto alert = ui::AlertView::make(fnd::Localized("Not every file could be opened."), message,
                                     std::weak_ptr<ui::AlertViewDelegate>{}, fnd::Localized("OK"));
    alert->show();
    mProblemsAlert = alert;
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
    // A failure is told by the store's handler (and on standard error).
    if (mSettingsStore) mSettingsStore->saveDefaults();
}
