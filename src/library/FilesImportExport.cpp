/*
 * Brings songs and sound banks into Documents and sends a song out, as its MIDI file or as audio
 * rendered from it. Each run is one flow object that owns itself from its start until finish(),
 * because the menus, pickers and timers mostly hold it weakly. An import checks the picked file's
 * content before copying it. An export first settles its paths, renders if audio was asked for,
 * then opens the menu of destinations. Audio exports share a running count that decides when the
 * real-time synthesiser is shut down and started again.
 */
#include "library/FilesImportExport.h"

#include "engine/AudioExport.h"
#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/SoundBankName.h"
#include "engine/SynthOutput.h"
#include "library/AddToPlaylistViewController.h"
#include "library/BrowserSongChoice.h"
#include "library/DBRootViewController.h"
#include "library/FilesViewController.h"
#include "library/SequenceNameText.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OutgoingFiles.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/Utf8.h"
#include "platform/mail/MailComposeViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/DocumentMenuViewController.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/DocumentTypes.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/MidiFileProbe.h"
#include "songmodel/TextEncoding.h"
#include "util/SimpleAlerts.h"
#include "util/StagedCopy.h"
#include "util/TextFormat.h"
#include "widgets/MyProgressAlert.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

// An import's start sets 0 and an export's start sets 1. finish() leaves the value alone, so it
// tells which flow began last, not whether one is open.
int gDocumentPickerMode = 0;

namespace {

constexpr int32_t kSoundBankNameSize = 200;
constexpr int32_t kSequenceNameSize = 100;
constexpr double kExportingFlagSeconds = 0.2;
constexpr int kKindMidi = 0;
constexpr int kKindAudio = 1;
constexpr const char* kMailBody = "\n\n\nExported by Orvanta for Linux";

// Audio exports running now. Each renders with a synthesiser of its own; the
// real-time one stays shut down, and the folder watch held off, until the last
// of them has ended.
int gRunningAudioExports = 0;

// File names on Linux can hold any bytes, so the name is made valid UTF-8 before it appears in an
// alert. Use this for display only, since the result may no longer match the name on disk.
std::string Quoted(const std::string& name) { return "\"" + fnd::MakeValidUtf8(name) + "\""; }

// Finds the button with this tag, or falls back to the first left button, so a sheet still has
// something to point at. The result is null only when the bar has no left items, and callers must
// test for that. The pointer is borrowed from the navigation item.
ui::BarButtonItem* LeftItem(FilesViewController& browser, int tag)
{
    const auto& items = browser.navigationItem().leftBarButtonItems();
    for (const auto& item : items)
        if (item->tag() == tag) return item.get();
    return items.empty() ? nullptr : items.front().get();
}

// Presents from the browser's navigation controller (the browser itself when it has none).
void PresentFromBrowser(FilesViewController& browser, const std::shared_ptr<ui::ViewController>& controller)
{
    ui::ViewController* host = browser.navigationController();
    (host ? *host : static_cast<ui::ViewController&>(browser)).presentViewController(controller, true);
}

// On the pad a sheet stands beside the browser's button; on the phone it rises from the bottom.
void AnchorAtButton(ui::ViewController& sheet, FilesViewController& browser, int tag)
{
    if (!ui::Device::current().isPad()) return;
    ui::BarButtonItem* item = LeftItem(browser, tag);
    if (!item) return;
    // LeftItem gives a bare pointer, but the popover is given the shared one, so the list is
    // walked again to find the owner of that same item.
    for (const auto& owned : browser.navigationItem().leftBarButtonItems())
        if (owned.get() == item) sheet.popoverPresentationController().barButtonItem = owned;
    sheet.popoverPresentationController().permittedArrowDirections = ui::PopoverArrowAny;
}

// ================================================================== the document menu and picker

// An import or export that goes through the document menu and the picker. It
// keeps itself while one of its screens is open (`keepWhileOpen`) and lets go
// when the user is done with them (`finish`).
template <typename Flow>
class DocumentFlow : public ui::DocumentMenuDelegate,
                     public ui::DocumentPickerDelegate,
                     public std::enable_shared_from_this<Flow> {
public:
    // The browser is held weakly, so an open flow does not keep a closed screen alive, and each
    // later step has to lock it again. shared_from_this() needs a browser that a shared_ptr
    // already owns; otherwise it throws std::bad_weak_ptr.
    explicit DocumentFlow(FilesViewController& browser)
        : mBrowser(std::static_pointer_cast<FilesViewController>(browser.shared_from_this()))
    {
    }

    void documentMenuDidPickDocumentPicker(ui::DocumentMenuViewController&,
                                           std::shared_ptr<ui::DocumentPickerViewController> picker) override
    {
        auto browser = mBrowser.lock();
        // With its browser gone the flow has nowhere to present from, so it ends here. Returning
        // without finish() would leave the object holding itself for good.
        if (!browser) return finish();
        picker->setDelegate(this->weak_from_this());
        PresentFromBrowser(*browser, picker);
    }
    void documentMenuWasCancelled(ui::DocumentMenuViewController&) override { finish(); }
    void documentPickerWasCancelled(ui::DocumentPickerViewController&) override { finish(); }

protected:
    // Makes a deliberate ownership cycle: the object holds a shared pointer to itself. Every path
    // that ends the flow must therefore reach finish(), or the object and any temporary folder it
    // has will stay.
    void keepWhileOpen() { mSelf = this->shared_from_this(); }
    // Dropping mSelf may release the last reference and destroy the object, so callers do nothing
    // with members after finish(). It is virtual because an export has to settle what becomes of
    // its folder first.
    virtual void finish() { mSelf.reset(); }

    std::weak_ptr<FilesViewController> mBrowser;

private:
    std::shared_ptr<Flow> mSelf;
};

// ================================================================== import

class FileImport final : public DocumentFlow<FileImport> {
public:
    using DocumentFlow::DocumentFlow;

    void start(FilesViewController& browser)
    {
        // Must come before the menu is shown: the menu gets only a weak delegate, and the caller's
        // temporary pointer ends with its statement.
        keepWhileOpen();
        gDocumentPickerMode = 0;
        auto menu = ui::DocumentMenuViewController::make({ui::kDocumentTypeMIDIAudio, ui::kDocumentTypeData},
                                                         ui::DocumentPickerMode::Import);
        menu->setDelegate(weak_from_this());
        std::weak_ptr<FileImport> weakSelf = weak_from_this();
        // The option holds the flow weakly. A strong capture would let the menu keep the flow
        // alive after finish().
        menu->addOption(fnd::Localized("WebDAV Server"), nullptr, ui::DocumentMenuOrder::Last, [weakSelf] {
            if (auto self = weakSelf.lock()) self->openCloudStorageBrowser();
        });
        AnchorAtButton(*menu, browser, kFilesImportButtonTag);
        PresentFromBrowser(browser, menu);
    }

    void documentPickerDidPickDocumentAtURL(ui::DocumentPickerViewController&, const fnd::Url& url) override
    {
        // The import runs to its end inside this call, alerts included, so the flow can let go
        // straight after it, whether or not the copy worked.
        if (auto browser = mBrowser.lock()) importFile(*browser, url.path());
        finish();
    }

private:

    void openCloudStorageBrowser()
    {
        // The two callbacks capture the browser and not this object, because finish() below ends
        // the flow while the storage browser is still on screen. Capturing `this` would leave them
        // with a dangling pointer.
        std::weak_ptr<FilesViewController> weakBrowser = mBrowser;
        if (auto browser = mBrowser.lock())
            if (ui::NavigationController* navigation = browser->navigationController())
                PushCloudStorageBrowser(
                    *navigation,
                    [weakBrowser] {
                        // The folder is asked for when the callback runs, not when the storage
                        // browser opens. If the file browser has closed by then, the top of
                        // Documents is used instead.
                        auto b = weakBrowser.lock();
                        return b ? b->currentPath() : fnd::Sandbox::documentsPath();
                    },
                    [weakBrowser](const std::string&) {
                        if (auto b = weakBrowser.lock()) b->updateORVFilesDataModelsAndBlockView();
                    });
        finish();
    }

    // A copy of the picked file; the original stays as it is.
    static void importFile(FilesViewController& browser, const std::string& path)
    {
        const std::string name = fnd::LastPathComponent(path);
        int format = 0;
        // The content decides the kind, not the file extension. The sound bank test runs only when
        // the song probe has failed, so a file accepted as a song is not tested as a bank.
        const bool song = ProbeMidiFileFormat(path.c_str(), format);
        char bankName[kSoundBankNameSize] = {};
        uint8_t isBank = 0;
        if (!song) ReadSoundBankName(path.c_str(), bankName, kSoundBankNameSize, &isBank);
        if (!song && !isBank) return ShowOKAlert(fnd::Localized("Unsupported file."), Quoted(name));
        // Songs go into the folder shown, sound banks to the top of Documents where the bank list looks.
        const std::string folder = song ? browser.currentPath() : fnd::Sandbox::documentsPath();
        const std::string destination = fnd::AppendingPathComponent(folder, name);
        // A file of the same name ends the import with an alert before any copying. For a song
        // only the folder shown is checked, so the same name may exist in another folder.
        if (fnd::FileManager::fileExists(destination)) return ShowOKAlert(fnd::Localized("File already on device."), Quoted(name));
        fnd::FileError error;
        if (!CopyFileIntoPlace(path, destination, &error))
            return ShowOKAlert(fnd::Localized("The file could not be copied into Documents."), Quoted(name) + "\n" + error.message);
        // The rescan also notes this as the program's own change. The snapshot it asks for is
        // taken on a later turn of the run loop, when the copied song is already in the tree, so
        // the folder watch can recognise it.
        if (song) browser.updateORVFilesDataModelsAndBlockView();
    }

};

// ================================================================== export

class FileExport final : public DocumentFlow<FileExport>,
                         public ui::DocumentInteractionControllerDelegate,
                         public mail::MailComposeViewControllerDelegate {
public:
    FileExport(FilesViewController& browser, int kind) : DocumentFlow(browser), mKind(kind) {}
    // The temporary folder lives exactly as long as the object, unless finish() has cleared
    // mFolder. A running render holds the object through its completion callback, so the folder
    // cannot vanish under it. A MIDI export has an empty mFolder and removes nothing.
    ~FileExport() override
    {
        if (!mFolder.empty()) {
            fnd::FileError ignored;
            fnd::FileManager::removeItem(mFolder, &ignored);
        }
    }

    void start(FilesViewController& browser)
    {
        keepWhileOpen();
        gDocumentPickerMode = 1;
        // False means there is nothing to export, and any alert that was due has been shown. The
        // flow already holds itself by now, so it has to be finished here too.
        if (!createValidFilePathsForExporting(browser)) return finish();
        // Audio has no file to offer yet, so it renders first and finishAudioExportJob opens the
        // menu later. A MIDI file already exists, and its menu opens at once.
        if (mKind == kKindAudio)
            performAudioExporting(browser);
        else
            prepareAndHandleExporting(browser);
    }

    // --- The picker (export to a folder) ---
    void documentPickerDidPickDocumentAtURL(ui::DocumentPickerViewController&, const fnd::Url&) override { finish(); }

    // --- Another program ---
    void documentInteractionControllerDidDismissOpenInMenu(ui::DocumentInteractionController&) override
    {
        // The menu can close because the user dismissed it or because a program was chosen. Once
        // sending has begun this call does nothing, and the end of sending finishes the flow.
        // Finishing here in that case would let the folder be deleted before mKeepFile is set.
        if (!mWillBeginSending) finish();
    }
    void documentInteractionControllerWillBeginSendingToApplication(ui::DocumentInteractionController&,
                                                                    const std::string&) override
    {
        mWillBeginSending = true;
    }
    void documentInteractionControllerDidEndSendingToApplication(ui::DocumentInteractionController&,
                                                                  const std::string&) override
    {
        // The other program reads the file when it likes: it stays.
        mKeepFile = true;
        finish();
    }

    // --- Mail ---
    void mailComposeControllerDidFinish(mail::MailComposeViewController& composer, mail::MailComposeResult) override
    {
        composer.dismissViewController(true);
        finish();
    }

private:
    void finish() override
    {
        // Has to happen before the base class drops mSelf, since that can run the destructor,
        // which deletes whatever folder mFolder still names.
        if (mKeepFile) mFolder.clear();   // the folder (and the file in it) is left to the other program
        DocumentFlow::finish();
    }

    bool createValidFilePathsForExporting(FilesViewController& browser)
    {
        const BrowserSongChoice song = ChooseBrowserSong(browser);
        // Only a missing row is reported here. Other outcomes without a song return false with no
        // alert from this method.
        if (song.outcome == BrowserSongChoice::Outcome::NoRow) ShowOKAlert(fnd::Localized("Failed to load file."), "");
        if (song.outcome != BrowserSongChoice::Outcome::Song) return false;
        mSourceFilePath = song.fullPath;
        // A MIDI export sends the source file itself, so it needs no sequence name, no temporary
        // folder and no output path.
        if (mKind != kKindAudio) return true;
        ORVConvertToUTF8 converter(kSequenceNameSize);
        const bool open = converter.Open(gCharacterEncoding);
        mExportFileSequenceName = ReadPlaylistSongInfo(mSourceFilePath, kMidiInfoName, converter, open).name;
        // A folder of this export's own, so that two exports never share a file;
        // one handed to another program stays there for it.
        const auto folder = fnd::MakeOutgoingFolder("export");
        if (!folder) {
            ShowOKAlert(fnd::Localized("Export failed"),
                        FillPlaceholders(fnd::Localized("Failed to export the file\nError: %d"),
                                         {std::to_string(kAudioExportNotCreatable)}));
            return false;
        }
        mFolder = *folder;
        // Only the last extension is replaced: a source ending in "/waltz.mid" gives "waltz.m4a"
        // inside this export's folder. Equal song names do not clash, because each export has its
        // own folder.
        mExportFilePath = mFolder + "/" + fnd::DeletingPathExtension(fnd::LastPathComponent(mSourceFilePath)) + ".m4a";
        return true;
    }

    // ------------------------------------------------------------ audio

    void performAudioExporting(FilesViewController& browser)
    {
        OrvantaAppDelegate* app = OrvantaAppDelegate::shared();
        MySynthEngine* engine = app ? app->mySynthEngine() : nullptr;
        if (engine && engine->isPlaying()) engine->stop();
        // The old count is tested, so only the step from 0 to 1 shuts the synthesiser down. A
        // second export raises it from 1 to 2 and leaves the synthesiser alone.
        // finishAudioExportJob takes one off for each export started here.
        if (gRunningAudioExports++ == 0) ShutdownOndrelSynth();
        // While this flag is set, the browser's folder watch ignores changes it would otherwise
        // start waiting on.
        browser.setIsCurrentlyExportingFile(true);
        presentExportProgressAlert(app);
        ui::Application& application = ui::Application::shared();
        std::weak_ptr<FileExport> weakSelf = weak_from_this();
        // Asks the system for time to go on in the background. If that time runs out, the handler
        // only hands the task back; it does not cancel the render.
        mExportBackgroundTask = application.beginBackgroundTask([weakSelf] {
            if (auto self = weakSelf.lock()) self->endExportBackgroundTask();
        });
        if (gAllowSleeping) application.setIdleTimerDisabled(true);

        AudioExportRequest request;
        request.midiPath = mSourceFilePath;
        request.m4aPath = mExportFilePath;
        request.aiffFolder = mFolder;
        // Without an engine the bank path is empty. The same selected bank is loaded again when
        // the real-time synthesiser restarts.
        request.bankPath = engine ? engine->pathToCurrentSelectedDLSFile() : std::string();
        request.volume = gSynthVolume;
        request.title = mExportFileSequenceName;
        AudioExportObserver observer;
        observer.progress = [weakSelf](float fraction) {
            // The alert is tested as well as the object: it is absent when there was no main view
            // to show it on, and gone once the user has pressed Cancel, while progress may still
            // be reported.
            if (auto self = weakSelf.lock(); self && self->mProgressAlert) self->mProgressAlert->setProgress(fraction);
        };
        observer.finishing = [weakSelf] {
            if (auto self = weakSelf.lock(); self && self->mProgressAlert)
                self->mProgressAlert->setTopLabelText(fnd::Localized("Finishing export..."));
        };
        // The export keeps this object until it is done, whatever the screens do meanwhile.
        auto keep = shared_from_this();
        // This is the one strong capture among the observer's callbacks. The object holds the
        // export and the export's callback holds the object, a cycle that finishAudioExportJob
        // breaks by resetting mExport.
        observer.completion = [keep](const AudioExportResult& result) { keep->finishAudioExportJob(result); };
        mExport = AudioExport::Start(std::move(request), std::move(observer));
    }

    void presentExportProgressAlert(OrvantaAppDelegate* app)
    {
        OrvantaViewController* main = app ? app->viewController().get() : nullptr;
        // With no main view the export still runs, just without a progress display or a Cancel
        // button.
        if (!main) return;
        mProgressAlert = MyProgressAlert::make(0);
        mProgressAlert->setTopLabelText(fnd::Localized("Preparing export..."));
        std::weak_ptr<FileExport> weakSelf = weak_from_this();
        mProgressAlert->showCenteredOnScreen(*main->view(), [weakSelf](MyProgressAlert& alert) {
            auto keep = alert.shared_from_this();
            // This export's Cancel stops this export, and no other.
            if (auto self = weakSelf.lock()) {
                // Cancelling only asks the render to stop. The count, the synthesiser and the flow
                // itself are put right in finishAudioExportJob, so none of that may be done here
                // as well.
                if (self->mExport) self->mExport->cancel();
                if (self->mProgressAlert == keep) self->mProgressAlert.reset();
            }
            keep->dismissAnimated(true);
            // The empty callback exists for its capture: it holds the alert a moment longer, so
            // that the alert is not destroyed while its own button handler is still running.
            fnd::RunLoop::main().performAfter(0.001, [keep] {});
        });
    }

    void endExportBackgroundTask()
    {
        // Both the expiry handler and the normal end of the export come here. Resetting the id
        // makes the second call do nothing, so the task is not ended twice.
        if (mExportBackgroundTask == ui::kInvalidBackgroundTask) return;
        ui::Application::shared().endBackgroundTask(mExportBackgroundTask);
        mExportBackgroundTask = ui::kInvalidBackgroundTask;
    }

    void finishAudioExportJob(const AudioExportResult& result)
    {
        endExportBackgroundTask();
        if (gAllowSleeping) ui::Application::shared().setIdleTimerDisabled(false);
        if (mProgressAlert) {
            mProgressAlert->dismissAnimated(true);
            mProgressAlert.reset();
        }
        mExport.reset();
        // Only the last export to end restarts the synthesiser. With two running, the first takes
        // the count from 2 to 1 and skips this; the second reaches 0 and loads the selected bank
        // again.
        if (--gRunningAudioExports == 0) {
            OrvantaAppDelegate* app = OrvantaAppDelegate::shared();
            if (MySynthEngine* engine = app ? app->mySynthEngine() : nullptr)
                InitializeOndrelSynth(engine->pathToCurrentSelectedDLSFile().c_str());
        }
        std::weak_ptr<FilesViewController> weakBrowser = mBrowser;
        // The flag is cleared 0.2 seconds late, and the count is read again at that point. If
        // another export has started in between, the count is no longer 0 and this callback leaves
        // the flag set.
        fnd::RunLoop::main().performAfter(kExportingFlagSeconds, [weakBrowser] {
            if (auto browser = weakBrowser.lock(); browser && gRunningAudioExports == 0)
                browser->setIsCurrentlyExportingFile(false);
        });
        auto browser = mBrowser.lock();
        // Success does not finish the flow: the menu opened here still needs the file, and so the
        // object that owns its folder. If the browser has gone, the code falls through to finish()
        // and the audio is dropped.
        if (result.code == kAudioExportDone && browser) return prepareAndHandleExporting(*browser);
        // Cancelling was the user's own choice, so it ends without an alert.
        if (result.code != kAudioExportDone && result.code != kAudioExportCancelled) {
            std::string message =
                FillPlaceholders(fnd::Localized("Failed to export the file\nError: %d"), {std::to_string(result.code)});
            if (!result.reason.empty()) message += "\n" + result.reason;
            ShowOKAlert(fnd::Localized("Export failed"), message);
        }
        finish();
    }

    // ------------------------------------------------------------ where it goes

    void prepareAndHandleExporting(FilesViewController& browser)
    {
        const std::string path = mKind == kKindAudio ? mExportFilePath : mSourceFilePath;
        auto menu = ui::DocumentMenuViewController::make(fnd::Url::fileUrl(path), ui::DocumentPickerMode::ExportToService);
        menu->setDelegate(weak_from_this());
        std::weak_ptr<FileExport> weakSelf = weak_from_this();
        // Binds a menu title to one of the member functions below. The lambda captures locals by
        // reference, which holds only because it is called within this method; the callback it
        // hands to the menu copies the weak pointer and the action.
        auto option = [&](const char* title, void (FileExport::*action)()) {
            menu->addOption(fnd::Localized(title), nullptr, ui::DocumentMenuOrder::First, [weakSelf, action] {
                if (auto self = weakSelf.lock()) ((*self).*action)();
            });
        };
        // Only audio gets this option: its file sits in a temporary folder that goes away with the
        // flow, so it has to be moved out to be kept.
        if (mKind == kKindAudio) option("Export to Device", &FileExport::exportToDevice);
        option("Export to Other App", &FileExport::sendFileToOtherApp);
        option("Email File", &FileExport::sendMailWithFile);
        AnchorAtButton(*menu, browser, kFilesExportButtonTag);
        PresentFromBrowser(browser, menu);
    }

    void exportToDevice()
    {
        std::string error;
        // On success the file has left the temporary folder, and finish() lets the destructor
        // remove what remains. After a failure the rendered file goes with the folder, so trying
        // again means a new export.
        if (!MoveAudioExportIntoFolder(mExportFilePath, fnd::Sandbox::documentsPath(), &error)) {
            std::fprintf(stderr, "moveItemAtPath failed in prepareAndHandleExporting error: %s\n", error.c_str());
            ShowOKAlert(fnd::Localized("Export to Device failed"), error);
        }
        finish();
    }

    void sendFileToOtherApp()
    {
        auto browser = mBrowser.lock();
        if (!browser) return finish();
        const std::string path = mKind == kKindAudio ? mExportFilePath : mSourceFilePath;
        // Cleared for each attempt, so that dismissing this menu without choosing a program counts
        // as a cancel.
        mWillBeginSending = false;
        // The controller is kept in a member because its menu stays open after this method
        // returns. It calls back through a weak delegate, which mSelf keeps valid.
        mDocController = ui::DocumentInteractionController::interactionControllerWithURL(fnd::Url::fileUrl(path));
        mDocController->setDelegate(weak_from_this());
        ui::BarButtonItem* item = LeftItem(*browser, kFilesExportButtonTag);
        // Having no button to anchor at is treated like having no program for the file. No menu is
        // open in either case, so no delegate call would end the flow and it is finished here.
        if (!item || !mDocController->presentOpenInMenuFromBarButtonItem(*item, true)) {
            mDocController.reset();
            ShowOKAlert(fnd::Localized("No program on this computer opens this kind of file."), "");
            finish();
        }
    }

    void sendMailWithFile()
    {
        auto browser = mBrowser.lock();
        if (!browser) return finish();
        if (!mail::MailComposeViewController::canSendMail()) {
            ShowOKAlert(fnd::Localized("Email file"), fnd::Localized("Sorry but your device can not send email."));
            return finish();
        }
        const std::string path = mKind == kKindAudio ? mExportFilePath : mSourceFilePath;
        std::ifstream in(path, std::ios::binary);
        // The whole file is read into memory, so the attachment does not depend on the temporary
        // folder. The iterators read the stream's buffer directly and set no state flags, so the
        // test below reports a file that failed to open.
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            ShowOKAlert(fnd::Localized("Email file"), fnd::Localized("The file could not be opened."));
            return finish();
        }
        const std::string name = fnd::LastPathComponent(path);
        auto composer = ui::ViewController::make<mail::MailComposeViewController>();
        composer->setSubject(fnd::MakeValidUtf8(name));
        composer->setMessageBody(kMailBody, false);
        composer->addAttachmentData(std::move(data), mKind == kKindAudio ? "audio/m4a" : "audio/midi", name);
        composer->setMailComposeDelegate(weak_from_this());
        composer->setModalPresentationStyle(ui::Device::current().isPad() ? ui::ModalPresentationStyle::FormSheet
                                                                          : ui::ModalPresentationStyle::FullScreen);
        // The flow stays alive while the composer is open, and the composer's delegate call
        // finishes it.
        PresentFromBrowser(*browser, composer);
    }

    const int mKind;
    std::string mSourceFilePath;
    std::string mFolder;           // this export's temporary folder (the audio only)
    std::string mExportFilePath;   // the "m4a" file in it
    std::optional<std::string> mExportFileSequenceName;
    std::shared_ptr<MyProgressAlert> mProgressAlert;
    std::shared_ptr<AudioExport> mExport;
    ui::BackgroundTaskId mExportBackgroundTask = ui::kInvalidBackgroundTask;
    std::shared_ptr<ui::DocumentInteractionController> mDocController;
    bool mWillBeginSending = false;
    // Set only after a program has received the file. It makes finish() give up the folder, which
    // this object then no longer deletes.
    bool mKeepFile = false;
};

} // namespace

// The temporary pointer lasts only for this statement. The flow survives it because start() makes
// the object hold itself.
void ImportAction(FilesViewController& browser) { std::make_shared<FileImport>(browser)->start(browser); }

void ExportAction(FilesViewController& browser)
{
    auto sheet = ui::AlertController::make("", fnd::Localized("Export / Email"), ui::AlertControllerStyle::ActionSheet);
    std::weak_ptr<FilesViewController> weakBrowser =
        std::static_pointer_cast<FilesViewController>(browser.shared_from_this());
    // Returns a handler with the kind already bound. The flow is created only when the user picks
    // a format, so Cancel needs no handler and leaves nothing to let go.
    auto choose = [weakBrowser](int kind) {
        return [weakBrowser, kind](ui::AlertAction&) {
            if (auto b = weakBrowser.lock()) std::make_shared<FileExport>(*b, kind)->start(*b);
        };
    };
    sheet->addAction(ui::AlertAction::make(fnd::Localized("MIDI File"), ui::AlertActionStyle::Default, choose(kKindMidi)));
    sheet->addAction(ui::AlertAction::make(fnd::Localized("Audio File"), ui::AlertActionStyle::Default, choose(kKindAudio)));
    sheet->addAction(ui::AlertAction::make(fnd::Localized("Cancel"), ui::AlertActionStyle::Cancel));
    AnchorAtButton(*sheet, browser, kFilesExportButtonTag);
    PresentFromBrowser(browser, sheet);
}

void InstallFilesBarActions()
{
    // The setter is static, so one call sets the actions for the class and not for a single
    // screen. The actions are plain functions that receive the browser they act on.
    FilesViewController::setLeftBarActions({AddToPlaylistAction, ImportAction, ExportAction});
}
