#pragma once
// The user's own mail program composes and sends the message: it goes there
// through the desktop's xdg-email, the recipients, subject and text as
// arguments and each attachment as a file, started without a shell and never
// waited for (on a plain desktop xdg-email returns only when the mail program
// ends). The attachments are written to an outgoing folder first, since the
// mail program reads them when the user sends, long after. Where no mail
// program takes the message, it is kept in the Outbox folder instead, and an
// alert names the file and offers to open its folder.

#include "platform/mail/MimeMessage.h"

#include <string>
#include <vector>

namespace mail {

// xdg-email's argument vector for the message with its attachments written
// at `attachmentPaths` (absolute).
std::vector<std::string> MailProgramArguments(const Message& message, const std::vector<std::string>& attachmentPaths);

// Hands the message over and returns at once; what fails later is said then.
void ComposeInMailProgram(const Message& message);

} // namespace mail
