// The composer on screen: Send keeps the message in the Outbox and reports
// it, Cancel keeps nothing, a folder that cannot be written reports a failure.

#include "platform/mail/MailComposeViewController.h"
#include "platform/mail/Outbox.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "support/widgets/WindowFixture.h"

#include <cstdlib>

namespace {

struct Finish : mail::MailComposeViewControllerDelegate {
    std::vector<mail::MailComposeResult> results;
    std::string error;
    std::function<void()> then;
    void mailComposeControllerDidFinish(mail::MailComposeViewController&, mail::MailComposeResult r,
                                        const std::string& e) override
    {
        results.push_back(r);
        error = e;
        if (then) then();
    }
};

class MailComposerTest : public widgettest::WindowFixture {
protected:
    std::shared_ptr<mail::MailComposeViewController> present()
    {
        auto composer = ui::ViewController::make<mail::MailComposeViewController>();
        composer->setSubject("Ballade.mid");
        composer->setToRecipients({"friend@example.org"});
        composer->setMessageBody("\n\n\nExported by Orvanta", false);
        composer->addAttachmentData(std::string("MThd\0\0\0\6", 8), "audio/midi", "Ballade.mid");
        finish = std::make_shared<Finish>();
        composer->setMailComposeDelegate(finish);
        // The screen that shows it dismisses it, whatever the result.
        finish->then = [this] { root->dismissViewController(false); };
        root->presentViewController(composer, false);
        driver->settle();
        return composer;
    }
    std::vector<std::string> outbox() const
    {
        return fnd::FileManager::contentsOfDirectory(mail::OutboxPath()).value_or(std::vector<std::string>{});
    }
    std::shared_ptr<Finish> finish;
};

TEST_F(MailComposerTest, SendKeepsTheMessageInTheOutboxOnce)
{
    ASSERT_TRUE(mail::MailComposeViewController::canSendMail());
    auto composer = present();
    EXPECT_EQ(root->presentedViewController(), composer);
    if (const char* shots = std::getenv("ORV_MAIL_PNG")) driver->renderPNG(shots);
    ASSERT_TRUE(driver->tapTitle("Send"));
    ASSERT_EQ(finish->results, (std::vector{mail::MailComposeResult::Sent}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    ASSERT_EQ(outbox().size(), 1u) << testing::PrintToString(outbox());
    std::string text;
    ASSERT_TRUE(fnd::ReadWholeFile(composer->savedPath(), text));
    EXPECT_NE(text.find("\r\nSubject: Ballade.mid\r\n"), std::string::npos);
    EXPECT_NE(text.find("filename=\"Ballade.mid\""), std::string::npos);
    EXPECT_NE(text.find("TVRoZAAAAAY="), std::string::npos);  // the attached bytes
    // A late second press reports nothing more and keeps nothing more.
    composer->send();
    EXPECT_EQ(finish->results.size(), 1u);
    EXPECT_EQ(outbox().size(), 1u);
    // Two messages in the same second get files of their own.
    auto again = present();
    again->send();
    EXPECT_EQ(outbox().size(), 2u);
}

TEST_F(MailComposerTest, CancelKeepsNothingAndAnUnwritableOutboxFails)
{
    auto composer = present();
    ASSERT_TRUE(driver->tapTitle("Cancel"));
    EXPECT_EQ(finish->results, (std::vector{mail::MailComposeResult::Cancelled}));
    EXPECT_TRUE(outbox().empty());

    // A file where the folder should be.
    sandbox.writeFile("Outbox", "not a folder");
    EXPECT_FALSE(mail::MailComposeViewController::canSendMail());
    composer = present();
    ASSERT_TRUE(driver->tapTitle("Send"));
    EXPECT_EQ(finish->results, (std::vector{mail::MailComposeResult::Failed}));
    EXPECT_NE(finish->error.find("Outbox"), std::string::npos) << finish->error;
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace
