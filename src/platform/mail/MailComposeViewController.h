#pragma once
// The mail composer: a screen showing the message the program prepared (the
// recipients, the subject, the text and the attached files) with Cancel and
// Send. Send keeps the message in the Outbox folder (see Outbox.h); either way
// the delegate hears how it ended and dismisses the composer.

#include "platform/mail/MimeMessage.h"
#include "platform/ui/NavigationController.h"

#include <memory>
#include <string>
#include <vector>

namespace mail {

class MailComposeViewController;

enum class MailComposeResult { Cancelled, Sent, Failed };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    // `error` says what failed when the result is Failed; empty otherwise.
    virtual void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result,
                                                const std::string& error) = 0;
};

class MailComposeViewController : public ui::NavigationController {
public:
    MailComposeViewController();
    std::string className() const override { return "MailComposeViewController"; }

    // Whether a message can be kept: the Outbox folder exists or can be made.
    static bool canSendMail();

    void setSubject(std::string subject);
    void setToRecipients(std::vector<std::string> to);
    void setCcRecipients(std::vector<std::string> cc);
    void setBccRecipients(std::vector<std::string> bcc);
    void setMessageBody(std::string body, bool isHTML);
    // The bytes are copied: the file they came from may go at once.
    void addAttachmentData(std::string data, std::string mimeType, std::string fileName);
    const Message& message() const { return mMessage; }

    // Not owned.
    void setMailComposeDelegate(std::weak_ptr<MailComposeViewControllerDelegate> d) { mDelegate = std::move(d); }

    // What the Send and Cancel buttons do.
    void send();
    void cancel();
    // The file the last send wrote; empty before.
    const std::string& savedPath() const { return mSavedPath; }

private:
    void finish(MailComposeResult result, const std::string& error);
    void messageChanged();
    Message mMessage;
    std::string mSavedPath;
    bool mFinished = false;
    std::weak_ptr<MailComposeViewControllerDelegate> mDelegate;
};

} // namespace mail
