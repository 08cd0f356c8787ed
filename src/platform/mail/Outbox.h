#pragma once
// Where finished messages wait: one ".eml" file per message in the Outbox
// folder of the sandbox, written atomically and never over another.

#include "platform/mail/MimeMessage.h"

#include <string>

namespace mail {

// <home>/Outbox (not made by asking).
std::string OutboxPath();

// Writes the message dated `nowSeconds`; the path of the new file, or false
// and a line for the user in `error`.
bool SaveToOutbox(const Message& message, int64_t nowSeconds, std::string* path, std::string* error);

} // namespace mail
