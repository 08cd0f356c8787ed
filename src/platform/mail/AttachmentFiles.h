#pragma once
// The files a message's attachments are handed over as. xdg-email puts each
// path into the mailto: link, and the mail program's side quotes it again:
// for Thunderbird-style handlers every path goes into one
// attachment='path,path', where a quote or a comma ends it and the rest is
// read as more of the message (another recipient, another text), and on the
// way a shell collapses spaces and a line break splits it. So each path, the
// folder included, holds only characters that no such quoting breaks:
// letters, digits, ".", "_" and "-", and characters beyond ASCII that are
// printed (xdg-email always sends those percent-encoded, and they come back
// as the same bytes). A song's name is made of those, as readable as it was;
// a home folder whose path is not sends the files from a folder elsewhere
// (fnd::MakeOutgoingFolder).

#include "platform/mail/MimeMessage.h"

#include <string>
#include <vector>

namespace mail {

struct AttachmentFiles {
    std::string folder;               // holds them all; empty until made
    std::vector<std::string> paths;   // one for each attachment, in order
};

// The name a song's file goes by as an attachment: `name` with quotes left
// out and every run of other characters that do not hold made one "_".
std::string AttachmentFileName(const std::string& name);

// Writes each attachment into a new folder under its name; false with a
// sentence for the user in `error` (the folder, when made, is in `files`).
bool WriteAttachments(const Message& message, AttachmentFiles& files, std::string& error);

} // namespace mail
