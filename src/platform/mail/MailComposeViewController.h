#pragma once
// The mail composer: a screen showing the message the program prepared (the
// recipients, the subject, the text and the attached files) with Cancel and
// Send. Send hands the message to the user's own mail program (MailProgram.h),
// which sends it; either way the delegate hears how it ended and dismisses
// the composer.

#include "platform/mail/MimeMessage.h"
#include "platform/ui/NavigationController.h"

#include <memory>
#include <string>
#include <vector>

namespace mail {

class MailComposeViewController;

// Sent: handed to the mail program.
enum class MailComposeResult { Cancelled, Sent };

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result) = 0;
};

class MailComposeViewController : public ui::NavigationController {
public:
    MailComposeViewController();
    std::string className() const override { return "MailComposeViewController"; }

    // Whether a message can go: the Outbox folder, which keeps one that no
    // mail program takes, exists or can be made.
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

private:
    void finish(MailComposeResult result);
    void messageChanged();
    Message mMessage;
    bool mFinished = false;
    std::weak_ptr<MailComposeViewControllerDelegate> mDelegate;
};

} // namespace mail
