#include "platform/mail/MailProgram.h"

#include "platform/mail/AttachmentFiles.h"
#include "platform/mail/Outbox.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Url.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/FrontPresentation.h"

#include <cstdio>
#include <ctime>
#include <memory>

namespace mail {

namespace {

void PresentNotice(std::shared_ptr<ui::AlertController> alert)
{
    alert->addAction(ui::AlertAction::make(fnd::Localized("OK"), ui::AlertActionStyle::Cancel));
    // The composer may still be on its way out (it is closed as the message is handed over).
    ui::PresentInFront(alert, [alert] {
        std::printf("ComposeInMailProgram()  %s %s\n", alert->title().c_str(), alert->message().c_str());
    });
}

// The Outbox in the desktop's file manager. Without one the desktop's opener
// only writes to a log the user never sees: the folder is named instead.
void OpenOutboxFolder()
{
    const std::string folder = OutboxPath();
    auto failed = [folder] {
        PresentNotice(ui::AlertController::make(
            fnd::Localized("The folder could not be opened"),
            fnd::Localized("No program on this computer is set up to open folders. The Outbox is this folder:") + "\n" + folder,
            ui::AlertControllerStyle::Alert));
    };
    if (!ui::Application::shared().openFileInDefaultApplication(folder, [failed](bool opened) {
            if (!opened) failed();
        }))
        failed();
}

// No mail program took it: the message is kept where a mail program can
// open it later, and the user hears where.
void KeepInOutbox(const Message& message, const std::string& attachmentsFolder)
{
    // The kept message holds the attachments itself.
    if (!attachmentsFolder.empty()) fnd::FileManager::removeItem(attachmentsFolder);
    std::string path, error;
    std::shared_ptr<ui::AlertController> alert;
    if (SaveToOutbox(message, int64_t(std::time(nullptr)), &path, &error)) {
        alert = ui::AlertController::make(
            fnd::Localized("The message was kept in the Outbox"),
            fnd::Localized("No mail program on this computer took the message. It is kept as this file, which a mail "
                           "program can open:") + "\n" + path,
            ui::AlertControllerStyle::Alert);
        alert->addAction(ui::AlertAction::make(fnd::Localized("Open Folder"), ui::AlertActionStyle::Default,
                                               [](ui::AlertAction&) { OpenOutboxFolder(); }));
    } else {
        alert = ui::AlertController::make(
            fnd::Localized("The message could not be sent"),
            fnd::Localized("No mail program on this computer took the message, and it could not be kept in the Outbox "
                           "folder.") + "\n" + error,
            ui::AlertControllerStyle::Alert);
    }
    PresentNotice(alert);
}

// The message as the mail program was handed it: the attachments' bytes are
// read back from the files it was given.
bool ReadAttachmentsBack(Message& message, const std::vector<std::string>& paths)
{
    for (size_t i = 0; i < paths.size(); ++i) {
        std::string error;
        if (!fnd::ReadWholeFile(paths[i], message.attachments[i].data, &error)) {
            std::printf("ComposeInMailProgram()  an attachment could not be read back: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<std::string> MailProgramArguments(const Message& m, const std::vector<std::string>& attachmentPaths)
{
    std::vector<std::string> argv{"xdg-email", "--utf8"};
    // xdg-email refuses an option given an empty value.
    auto option = [&argv](const char* name, const std::string& value) {
        if (!value.empty()) argv.insert(argv.end(), {name, value});
    };
    option("--subject", SanitizeHeaderText(m.subject));
    option("--body", m.body);
    for (const auto& cc : m.cc) option("--cc", cc);
    for (const auto& bcc : m.bcc) option("--bcc", bcc);
    for (const auto& path : attachmentPaths) option("--attach", path);
    // A recipient stands alone; one that looked like an option would be taken for one, and a
    // mailto: link as the whole message, with whatever it asks for (attach= among them).
    for (const auto& to : m.to) {
        const auto link = fnd::Url::parse(to);
        if (!to.empty() && to[0] != '-' && !(link && link->scheme() == "mailto")) argv.push_back(to);
    }
    return argv;
}

void ComposeInMailProgram(const Message& message)
{
    AttachmentFiles files;
    if (!message.attachments.empty()) {
        std::string error;
        if (!WriteAttachments(message, files, error)) {
            std::printf("ComposeInMailProgram()  the attachments could not be written: %s\n", error.c_str());
            return KeepInOutbox(message, files.folder);
        }
    }
    // What the mail program was given stays for it: it reads the files when the user sends.
    // Until xdg-email ends (with the mail program, maybe hours later) the attachments'
    // bytes are held only there, which an audio export makes many megabytes.
    auto kept = std::make_shared<Message>(message);
    for (Attachment& a : kept->attachments) a.data = std::string();
    const bool started = ui::SpawnDetached(MailProgramArguments(message, files.paths), [kept, files](bool succeeded) {
        if (succeeded) return;
        // Files that could not be read back stay where they are rather than go with the folder.
        const bool whole = ReadAttachmentsBack(*kept, files.paths);
        KeepInOutbox(*kept, whole ? files.folder : std::string());
    });
    if (!started) KeepInOutbox(message, files.folder);
}

} // namespace mail
