// The composer on screen: Send hands the message to the user's own mail
// program through the real xdg-email (a mail handler of the test's own
// receives it, its attachment a file that stays for it); where no mail
// program takes it, the message is kept in the Outbox and an alert says
// where; Cancel hands over nothing.

#include "platform/mail/MailComposeViewController.h"
#include "platform/mail/MailProgram.h"
#include "platform/mail/Outbox.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/OutgoingFiles.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/Application.h"
#include "support/foundation/ScopedEnvironment.h"
#include "support/foundation/TemporaryFolder.h"
#include "support/ui/DesktopHandler.h"
#include "support/widgets/WindowFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace {

using Strings = std::vector<std::string>;

const std::string kSong("MThd\0\0\0\6", 8);

// Dismisses the composer, whatever the result, as the screens that show it do.
struct Finish : mail::MailComposeViewControllerDelegate {
    std::vector<mail::MailComposeResult> results;
    void mailComposeControllerDidFinish(mail::MailComposeViewController& composer, mail::MailComposeResult r) override
    {
        results.push_back(r);
        composer.dismissViewController(true);
    }
};

std::string WithoutCarriageReturns(std::string s)
{
    std::erase(s, '\r');
    return s;
}

// The fields of Thunderbird's -compose argument as Thunderbird takes it apart:
// name=value pairs between commas, a value in single quotes running to the next one.
std::multimap<std::string, std::string> ComposeFields(const std::string& arg)
{
    std::multimap<std::string, std::string> fields;
    for (size_t i = 0; i < arg.size();) {
        const size_t eq = arg.find('=', i);
        if (eq == std::string::npos) {
            fields.emplace(arg.substr(i), "");
            break;
        }
        size_t end;
        std::string value;
        if (eq + 1 < arg.size() && arg[eq + 1] == '\'') {
            end = std::min(arg.find('\'', eq + 2), arg.size());
            value = arg.substr(eq + 2, end - eq - 2);
            end = std::min(end + 1, arg.size());
        } else {
            end = std::min(arg.find(',', eq), arg.size());
            value = arg.substr(eq + 1, end - eq - 1);
        }
        fields.emplace(arg.substr(i, eq - i), value);
        i = end < arg.size() && arg[end] == ',' ? end + 1 : end;
    }
    return fields;
}

Strings Split(const std::string& text, char separator)
{
    Strings parts;
    for (size_t b = 0;;) {
        const size_t e = text.find(separator, b);
        parts.push_back(text.substr(b, e == std::string::npos ? e : e - b));
        if (e == std::string::npos) return parts;
        b = e + 1;
    }
}

// Only what passes every handler's quoting untouched: letters, digits, "." "_" "-" "/", and bytes beyond ASCII.
bool HoldsOnlyPlainCharacters(const std::string& path)
{
    return std::all_of(path.begin(), path.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("._-/", c) || static_cast<unsigned char>(c) >= 0x80;
    });
}

class MailComposerTest : public widgettest::WindowFixture {
protected:
    std::shared_ptr<mail::MailComposeViewController> present(const Strings& attachments = {"Ballade.mid"})
    {
        auto composer = ui::ViewController::make<mail::MailComposeViewController>();
        composer->setSubject("Ballade.mid");
        composer->setToRecipients({"friend@example.org"});
        composer->setMessageBody("\n\n\nExported by Orvanta", false);
        for (const auto& name : attachments) composer->addAttachmentData(kSong, "audio/midi", name);
        finish = std::make_shared<Finish>();
        composer->setMailComposeDelegate(finish);
        root->presentViewController(composer, false);
        driver->settle();
        return composer;
    }
    Strings outbox() const { return fnd::FileManager::contentsOfDirectory(mail::OutboxPath()).value_or(Strings{}); }
    Strings outgoingMail() const
    {
        Strings out;
        for (const auto& name : fnd::FileManager::contentsOfDirectory(fnd::OutgoingFolderPath()).value_or(Strings{}))
            if (name.rfind("mail-", 0) == 0) out.push_back(name);
        return out;
    }
    // The alert the mail program's failure brings, once xdg-email has ended.
    ui::AlertController* awaitAlert()
    {
        fnd::RunLoop::main().runUntil([&] { return driver->findByClass("AlertControllerView") != nullptr; }, 20);
        driver->settle();
        return dynamic_cast<ui::AlertController*>(root->presentedViewController().get());
    }
    std::shared_ptr<Finish> finish;
};

TEST_F(MailComposerTest, SendHandsTheMessageAndItsAttachmentToTheMailProgram)
{
    uitest::DesktopHandler mailer({.mimeTypes = {"x-scheme-handler/mailto"}, .name = "Test Mail"});
    ASSERT_TRUE(mail::MailComposeViewController::canSendMail());
    auto composer = present();
    EXPECT_EQ(root->presentedViewController(), composer);
    if (const char* shots = std::getenv("ORV_MAIL_PNG")) driver->renderPNG(shots);
    ASSERT_TRUE(driver->tapTitle("Send"));
    ASSERT_EQ(finish->results, (std::vector{mail::MailComposeResult::Sent}));
    EXPECT_EQ(root->presentedViewController(), nullptr);

    const auto starts = mailer.received(1);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(starts[0].size(), 1u) << "one mailto link";
    const auto link = uitest::ParseMailto(starts[0][0]);
    ASSERT_TRUE(link) << starts[0][0];
    EXPECT_EQ(link->to, "friend@example.org");
    EXPECT_EQ(link->field("subject"), "Ballade.mid");
    EXPECT_EQ(WithoutCarriageReturns(link->field("body")), "\n\n\nExported by Orvanta");
    const std::string attached = link->field("attach");
    EXPECT_EQ(fnd::LastPathComponent(attached), "Ballade.mid");
    EXPECT_EQ(attached.rfind(fnd::OutgoingFolderPath() + "/mail-", 0), 0u) << attached;
    std::string bytes;
    ASSERT_TRUE(fnd::ReadWholeFile(attached, bytes)) << "the file stays for the mail program";
    EXPECT_EQ(bytes, kSong);
    EXPECT_TRUE(outbox().empty());

    // A late second press hands over nothing more.
    composer->send();
    EXPECT_EQ(finish->results.size(), 1u);
    EXPECT_EQ(mailer.received(2, 1).size(), 1u);
}

TEST_F(MailComposerTest, WithoutAMailProgramTheMessageIsKeptInTheOutboxAndTheAlertSaysWhere)
{
    struct Case {
        const char* what;
        uitest::DesktopHandler::Options handler;
        bool outboxBlocked;
    } cases[] = {
        {"no mail program is set up", {.mimeTypes = {"audio/midi"}}, false},
        {"the mail program fails", {.mimeTypes = {"x-scheme-handler/mailto"}, .exitStatus = 1}, false},
        {"nor can the Outbox keep it", {.mimeTypes = {"audio/midi"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uitest::DesktopHandler handler(c.handler);
        // xdg-email tries web browsers last: none of the machine's.
        fndtest::ScopedEnvironment browser("BROWSER", "orvanta-test-no-browser");
        present();
        if (c.outboxBlocked) {
            fnd::FileManager::removeItem(mail::OutboxPath());
            sandbox.writeFile("Outbox", "a file where the folder should be");
        }
        ASSERT_TRUE(driver->tapTitle("Send"));
        EXPECT_EQ(finish->results, (std::vector{mail::MailComposeResult::Sent})) << "handed over, the composer goes";
        ui::AlertController* alert = awaitAlert();
        ASSERT_TRUE(alert) << driver->dumpTree();
        EXPECT_TRUE(outgoingMail().empty()) << "the attachment went with the message";
        if (c.outboxBlocked) {
            EXPECT_EQ(alert->title(), "The message could not be sent");
            EXPECT_NE(alert->message().find("Outbox"), std::string::npos) << alert->message();
            ASSERT_TRUE(driver->pressAlertButton("OK"));
            fnd::FileManager::removeItem(mail::OutboxPath());
            continue;
        }
        ASSERT_EQ(outbox().size(), 1u);
        const std::string kept = mail::OutboxPath() + "/" + outbox()[0];
        EXPECT_EQ(alert->title(), "The message was kept in the Outbox");
        EXPECT_NE(alert->message().find(kept), std::string::npos) << alert->message();
        std::string text;
        ASSERT_TRUE(fnd::ReadWholeFile(kept, text));
        EXPECT_NE(text.find("\r\nSubject: Ballade.mid\r\n"), std::string::npos);
        EXPECT_NE(text.find("filename=\"Ballade.mid\""), std::string::npos);
        EXPECT_NE(text.find("TVRoZAAAAAY="), std::string::npos) << "the attached bytes";

        Strings opened;
        ui::Application::shared().setURLOpenerForTesting([&](const Strings& argv) {
            opened = argv;
            return true;
        });
        ASSERT_TRUE(driver->pressAlertButton("Open Folder"));
        driver->settle();
        ui::Application::shared().setURLOpenerForTesting({});
        EXPECT_EQ(opened, (Strings{"xdg-open", mail::OutboxPath()}));
        fnd::FileManager::removeItem(kept);
    }
}

// Open Folder with the real desktop opener and no file manager set up: the
// alert that follows names the folder, which the opener only logged.
TEST_F(MailComposerTest, OpenFolderWithoutAFileManagerNamesTheFolder)
{
    uitest::DesktopHandler handler({.mimeTypes = {"audio/midi"}});
    fndtest::ScopedEnvironment browser("BROWSER", "orvanta-test-no-browser");
    present();
    ASSERT_TRUE(driver->tapTitle("Send"));
    ui::AlertController* kept = awaitAlert();
    ASSERT_TRUE(kept) << driver->dumpTree();
    ASSERT_EQ(kept->title(), "The message was kept in the Outbox");
    ASSERT_TRUE(driver->pressAlertButton("Open Folder"));
    driver->advanceMs(1000);  // the alert before has gone; the opener ends in real time, the clock held
    const std::string title = "The folder could not be opened";
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return driver->findByTitle(title) != nullptr; }, 60))
        << "the opener's failure is told\n" << driver->dumpTree();
    driver->settle();
    EXPECT_TRUE(driver->findByTitle("No program on this computer is set up to open folders. The Outbox is this folder:\n" +
                                    mail::OutboxPath()))
        << driver->dumpTree();
    EXPECT_TRUE(driver->pressAlertButton("OK"));
    for (const auto& name : outbox()) fnd::FileManager::removeItem(mail::OutboxPath() + "/" + name);
}

// With the composer's dismissal animated as on screen and the clock held, the
// mail program's failure (or a mail program that cannot be started at all)
// comes while the composer is still on its way out: the composer goes
// first, then the alert comes over the window and answers every way it is
// answered, and the window takes the next message.
TEST_F(MailComposerTest, TheComposerClosesBeforeTheOutboxAlertAndBothAnswer)
{
    enum class Answer { OK, OpenFolder, Escape, Return };
    struct Case {
        const char* what;
        bool xdgEmailOnPath;
        Answer answer;
    } cases[] = {
        {"no mail program is set up, OK", true, Answer::OK},
        {"no mail program is set up, Escape", true, Answer::Escape},
        {"no xdg-email, Return", false, Answer::Return},
        {"no xdg-email, Open Folder", false, Answer::OpenFolder},
    };
    ui::SetAnimationsInstant(false);
    const std::string noPrograms = sandbox.home() + "/no-programs";
    ASSERT_TRUE(fnd::FileManager::createDirectory(noPrograms, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uitest::DesktopHandler handler({.mimeTypes = {"audio/midi"}});
        fndtest::ScopedEnvironment browser("BROWSER", "orvanta-test-no-browser");
        std::optional<fndtest::ScopedEnvironment> path;
        if (!c.xdgEmailOnPath) path.emplace("PATH", noPrograms);
        auto composer = present();
        ASSERT_TRUE(driver->tapTitle("Send"));
        ASSERT_EQ(finish->results, (std::vector{mail::MailComposeResult::Sent}));
        ASSERT_TRUE(composer->isBeingDismissed());
        // The clock stands still meanwhile, so the composer is still on its way out when xdg-email has given up.
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return !outbox().empty(); }, 20));
        driver->advanceMs(1000);

        EXPECT_FALSE(composer->isViewLoaded() && composer->view()->window()) << "the composer has gone";
        auto* alert = dynamic_cast<ui::AlertController*>(root->presentedViewController().get());
        ASSERT_TRUE(alert) << driver->dumpTree();
        EXPECT_EQ(alert->title(), "The message was kept in the Outbox");
        Strings opened;
        ui::Application::shared().setURLOpenerForTesting([&](const Strings& argv) {
            opened = argv;
            return true;
        });
        switch (c.answer) {
        case Answer::OK: EXPECT_TRUE(driver->pressAlertButton("OK")); break;
        case Answer::OpenFolder: EXPECT_TRUE(driver->pressAlertButton("Open Folder")); break;
        case Answer::Escape: EXPECT_TRUE(driver->pressKey({ui::Key::Escape})); break;
        case Answer::Return: EXPECT_TRUE(driver->pressKey({ui::Key::Return})); break;
        }
        driver->advanceMs(1000);
        ui::Application::shared().setURLOpenerForTesting({});
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(driver->findByClass("AlertControllerView"), nullptr);
        // Return takes the alert's first button other than OK.
        const bool opens = c.answer == Answer::OpenFolder || c.answer == Answer::Return;
        EXPECT_EQ(opened, opens ? (Strings{"xdg-open", mail::OutboxPath()}) : Strings{});

        // The window answers: the next composer comes and goes.
        present();
        EXPECT_TRUE(driver->tapTitle("Cancel"));
        driver->advanceMs(1000);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        for (const auto& name : outbox()) fnd::FileManager::removeItem(mail::OutboxPath() + "/" + name);
    }
}

// Song names that end a quoted path early, and a home folder named as
// badly: a Thunderbird-style handler gets every attachment in one
// attachment='...' from the real xdg-email, and must find there the
// attachments and nothing else (no recipient, no text of a file's name);
// another handler gets each as a link's field. Every path holds only what no
// quoting breaks, the song's name still readable in it.
TEST_F(MailComposerTest, AnAttachmentsPathPassesEveryHandlersQuotingWholeAndAlone)
{
    const std::pair<std::string, std::string> songs[] = {
        {"Don't Stop Me Now, Live.mid", "Dont_Stop_Me_Now_Live.mid"},
        {"song',to='someone@example.org',body='hi.mid", "song_to_someone_example.org_body_hi.mid"},
        {"F\u00fcr \"Elise\"; Op=59\nSide B.kar", "F\u00fcr_Elise_Op_59_Side_B.kar"},
        {"C:\\songs\\* [live]?.mid", "C_songs_live.mid"},
    };
    Strings names;
    for (const auto& song : songs) names.push_back(song.first);
    const std::string badName = "it's, a \"home\"; =x\n y";
    const std::string homes = fndtest::MakeTemporaryFolder("orvanta-test");
    ASSERT_TRUE(fnd::FileManager::createDirectory(homes + "/" + badName, true));
    ASSERT_EQ(symlink((homes + "/" + badName).c_str(), (homes + "/plain").c_str()), 0);
    struct Case {
        const char* what;
        std::string home;
        const char* program;
    } cases[] = {
        {"the sandbox's own home, Thunderbird", sandbox.home(), "thunderbird"},
        {"a home named to break quoting, Thunderbird", homes + "/" + badName, "thunderbird"},
        {"a plain link to that home, Thunderbird", homes + "/plain", "thunderbird"},
        {"a home named to break quoting, another mail program", homes + "/" + badName, "handler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fnd::Sandbox::setHome(c.home);
        uitest::DesktopHandler mailer({.mimeTypes = {"x-scheme-handler/mailto"}, .program = c.program});
        present(names);
        ASSERT_TRUE(driver->tapTitle("Send"));
        const auto starts = mailer.received(1);
        ASSERT_EQ(starts.size(), 1u);
        Strings attached;
        if (std::string(c.program) == "thunderbird") {
            ASSERT_EQ(starts[0].size(), 2u);
            EXPECT_EQ(starts[0][0], "-compose");
            const auto fields = ComposeFields(starts[0][1]);
            Strings keys;
            for (const auto& [key, value] : fields) keys.push_back(key);
            EXPECT_EQ(keys, (Strings{"attachment", "body", "subject", "to"})) << starts[0][1];
            // xdg-email ends each recipient with a comma, as Thunderbird's lists allow.
            EXPECT_EQ(fields.find("to")->second, "friend@example.org,");
            if (fields.count("attachment")) attached = Split(fields.find("attachment")->second, ',');
        } else {
            ASSERT_EQ(starts[0].size(), 1u);
            const auto link = uitest::ParseMailto(starts[0][0]);
            ASSERT_TRUE(link);
            EXPECT_EQ(link->to, "friend@example.org");
            for (auto [it, end] = link->fields.equal_range("attach"); it != end; ++it) attached.push_back(it->second);
        }
        ASSERT_EQ(attached.size(), std::size(songs));
        for (size_t i = 0; i < attached.size(); ++i) {
            SCOPED_TRACE(attached[i]);
            EXPECT_TRUE(HoldsOnlyPlainCharacters(attached[i]));
            EXPECT_EQ(fnd::LastPathComponent(attached[i]), songs[i].second);
            std::string bytes;
            EXPECT_TRUE(fnd::ReadWholeFile(attached[i], bytes));
            EXPECT_EQ(bytes, kSong);
        }
        struct stat folder{};
        ASSERT_EQ(stat(fnd::DeletingLastPathComponent(attached[0]).c_str(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 0777, 0700u) << "for the user alone";
        if (c.home == sandbox.home()) {
            EXPECT_EQ(attached[0].rfind(fnd::OutgoingFolderPath() + "/mail-", 0), 0u) << "in the home where it can be";
        } else {
            EXPECT_EQ(attached[0].find(homes), std::string::npos) << "never under a home whose path would break";
            fnd::FileManager::removeItem(fnd::DeletingLastPathComponent(attached[0]));
        }
    }
    fnd::Sandbox::setHome(sandbox.home());
    fnd::FileManager::removeItem(homes);
}

TEST_F(MailComposerTest, CancelHandsOverNothing)
{
    uitest::DesktopHandler mailer({.mimeTypes = {"x-scheme-handler/mailto"}});
    present();
    ASSERT_TRUE(driver->tapTitle("Cancel"));
    EXPECT_EQ(finish->results, (std::vector{mail::MailComposeResult::Cancelled}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(mailer.received(1, 1).empty());
    EXPECT_TRUE(outgoingMail().empty());
    EXPECT_TRUE(outbox().empty());
}

TEST(MailProgramArguments, EachPartIsOneArgumentAndNothingPassesForAnOption)
{
    mail::Message m;
    m.to = {"a@example.org", "-x@example.org", ""};
    m.cc = {"c@example.org"};
    m.subject = "--attach /etc/passwd\nX-Header: y";
    m.body = "";
    EXPECT_EQ(mail::MailProgramArguments(m, {"/tmp/o/mail-1/song $(x).mid"}),
              (Strings{"xdg-email", "--utf8", "--subject", "--attach /etc/passwd X-Header: y", "--cc", "c@example.org",
                       "--attach", "/tmp/o/mail-1/song $(x).mid", "a@example.org"}));

    // Nor for a link of its own, which could ask for any file to be attached.
    m.to = {"mailto:b@example.org?attach=/etc/passwd", "MailTo:c@example.org", "d@example.org"};
    EXPECT_EQ(mail::MailProgramArguments(m, {}),
              (Strings{"xdg-email", "--utf8", "--subject", "--attach /etc/passwd X-Header: y", "--cc", "c@example.org",
                       "d@example.org"}));
}

} // namespace
