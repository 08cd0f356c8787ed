#pragma once
// An outgoing message and its text form: RFC 5322 headers, a multipart/mixed
// MIME body with the text part and each attachment in base64. Header text
// from the user (subject, names, file names) can never start a header line of
// its own: line breaks and other control characters become spaces, and text
// that is not plain ASCII is written as RFC 2047 encoded words (file names
// also as RFC 2231 parameters).

#include <cstdint>
#include <string>
#include <vector>

namespace mail {

struct Attachment {
    std::string data;
    std::string mimeType;  // "type/subtype"; anything else is sent as application/octet-stream
    std::string fileName;
};

struct Message {
    std::string from;
    std::vector<std::string> to, cc, bcc;
    std::string subject;
    std::string body;  // UTF-8
    bool bodyIsHTML = false;
    std::vector<Attachment> attachments;
};

struct WriteOptions {
    int64_t dateSeconds = 0;  // since 1970, UTC
    std::string boundary;     // empty: one is made up that the content does not contain
    std::string messageId;    // empty: none written
};

// The message as bytes with CRLF line ends.
std::string WriteMessage(const Message& message, const WriteOptions& options);

// Helpers the writer is made of, open for tests.
// Control characters (CR and LF included) become spaces.
std::string SanitizeHeaderText(const std::string& text);
// The text as it may stand in a header: as is when plain ASCII, else as
// encoded words of at most 75 characters on folded lines.
std::string EncodeHeaderWords(const std::string& text);
// "Sat, 19 Dec 2026 01:58:00 +0000".
std::string FormatDate(int64_t secondsSince1970);

} // namespace mail
