/*
 * Shows a prepared message as one block of text, with a button to cancel and one to send. The
 * setters change a single Message, and the form reads it back through its owner after each change,
 * so there is no second copy to keep in step. Both buttons end in finish(), which reports to the
 * delegate once; sending first passes the message to ComposeInMailProgram(). Taking the screen
 * down is left to the delegate.
 */
#include "platform/mail/MailComposeViewController.h"

#include "platform/mail/MailProgram.h"
#include "platform/mail/Outbox.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>
#include <cstdlib>

namespace mail {

namespace {

std::string Joined(const std::vector<std::string>& list)
{
    std::string out;
    // The comma depends on what is already in `out`: "a" and "b" give "a, b", while an empty first
    // entry leaves no stray comma.
    for (const auto& s : list) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// The form of the composer: what will be sent, one block of lines under another.
class ComposeFormController : public ui::ViewController {
public:
    explicit ComposeFormController(MailComposeViewController* owner) : mOwner(owner) {}
    std::string className() const override { return "ComposeFormController"; }

    void loadView() override
    {
        auto v = ui::View::make();
        v->setBackgroundColor(gfx::Color::white());
        mText = ui::View::make<ui::Label>();
        mText->setNumberOfLines(0);
        mText->setTextColor(gfx::Color::black());
        v->addSubview(mText);
        setView(v);
    }
    void viewDidLoad() override
    {
        navigationItem().setLeftBarButtonItem(ui::BarButtonItem::system(
            ui::BarButtonSystemItem::Cancel, [this](ui::BarButtonItem&) { mOwner->cancel(); }));
        navigationItem().setRightBarButtonItem(ui::BarButtonItem::titled(
            fnd::Localized("Send"), ui::BarButtonItemStyle::Done, [this](ui::BarButtonItem&) { mOwner->send(); }));
        show();
    }
    void viewWillLayoutSubviews() override
    {
        if (!mText) return;
        // From the top down, as a message is read.
        const gfx::Rect r = view()->bounds().insetBy(12, 12);
        // As tall as the text needs, but held to the inset area, so a long message cannot run past
        // the margin.
        const float h = std::min(mText->sizeThatFits(r.size).height, r.height());
        mText->setFrame({r.origin.x, r.origin.y, r.width(), h});
    }
    void show()
    {
        const Message& m = mOwner->message();
        navigationItem().setTitle(m.subject.empty() ? fnd::Localized("New Message") : m.subject);
        // Setters may run before the view is loaded: the title is set by then, and viewDidLoad()
        // calls show() again for the text.
        if (!mText) return;
        std::string text = fnd::Localized("To:") + " " + Joined(m.to) + "\n";
        if (!m.cc.empty()) text += fnd::Localized("Cc:") + " " + Joined(m.cc) + "\n";
        text += fnd::Localized("Subject:") + " " + m.subject + "\n\n" + m.body + "\n";
        for (const auto& a : m.attachments)
            text += "\n" + fnd::Localized("Attachment:") + " " + a.fileName + " (" + std::to_string(a.data.size()) +
                    " bytes)";
        mText->setText(text);
    }

private:
    MailComposeViewController* mOwner;  // owns us through the navigation stack
    std::shared_ptr<ui::Label> mText;
};

} // namespace

// The form gets `this` before mMessage is constructed, so its constructor may only store the
// pointer.
MailComposeViewController::MailComposeViewController()
    : NavigationController(std::make_shared<ComposeFormController>(this))
{
    // The local account until the user has one of their own.
    const char* user = std::getenv("USER");
    mMessage.from = std::string(user && *user ? user : "orvanta") + "@localhost";
}

bool MailComposeViewController::canSendMail()
{
    // Asking makes the folder when it is missing, so the check can leave a new directory on disk.
    return fnd::FileManager::createDirectory(OutboxPath(), true);
}

void MailComposeViewController::setSubject(std::string subject)
{
    mMessage.subject = std::move(subject);
    messageChanged();
}

void MailComposeViewController::setToRecipients(std::vector<std::string> to)
{
    mMessage.to = std::move(to);
    messageChanged();
}

void MailComposeViewController::setCcRecipients(std::vector<std::string> cc)
{
    mMessage.cc = std::move(cc);
    messageChanged();
}

// The form gives these recipients no line, though they go out with the message.
void MailComposeViewController::setBccRecipients(std::vector<std::string> bcc)
{
    mMessage.bcc = std::move(bcc);
    messageChanged();
}

void MailComposeViewController::setMessageBody(std::string body, bool isHTML)
{
    mMessage.body = std::move(body);
    mMessage.bodyIsHTML = isHTML;
    messageChanged();
}

void MailComposeViewController::addAttachmentData(std::string data, std::string mimeType, std::string fileName)
{
    mMessage.attachments.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
    messageChanged();
}

void MailComposeViewController::messageChanged()
{
    if (viewControllers().empty()) return;
    if (auto* form = dynamic_cast<ComposeFormController*>(viewControllers().front().get())) form->show();
}

void MailComposeViewController::send()
{
    // A second tap while the composer is going away hands over nothing more.
    if (mFinished) return;
    ComposeInMailProgram(mMessage);
    // Also reported when the message ended up in the Outbox: ComposeInMailProgram() returns no
    // result and shows its own notice.
    finish(MailComposeResult::Sent);
}

void MailComposeViewController::cancel()
{
    finish(MailComposeResult::Cancelled);
}

void MailComposeViewController::finish(MailComposeResult result)
{
    if (mFinished) return;
    // Set before the delegate is called, so a send() or cancel() from inside that call does
    // nothing.
    mFinished = true;
    // The delegate may drop the last reference while dismissing; this one keeps the composer alive
    // until the call returns. It requires the composer to be owned by a shared_ptr.
    auto keep = shared_from_this();
    if (auto d = mDelegate.lock()) d->mailComposeControllerDidFinish(*this, result);
}

} // namespace mail
