// The message writer: headers that user text cannot break out of, encoded
// subjects and file names, and parts that decode back to what went in.

#include "platform/mail/MimeMessage.h"

#include "platform/foundation/Base64.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Splits text at each CRLF and drops the CRLF, so "a\r\n\r\nb\r\n" gives "a", "" and "b". Text
// after the last CRLF is left out of the result and fails the check below. Empty text gives no
// lines and passes, which an empty attachment relies on.
std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = s.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(s.substr(start, end - start));
    EXPECT_EQ(start, s.size()) << "the message ends with CRLF and has no bare line ends";
    return out;
}

// Bad base64 is recorded as a failure but returns an empty string, so the calling test runs on and
// can report its other checks too.
std::string Decode64(const std::string& text)
{
    auto bytes = fnd::Base64Decode(text);
    EXPECT_TRUE(bytes) << text;
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Decodes a header value of encoded words (and plain text) back to UTF-8.
std::string DecodeWords(const std::string& value)
{
    std::string out, rest = value;
    // The opening mark is 10 characters long, which is where the offsets of 10 below come from:
    // the base64 starts at p + 10 and runs up to the closing "?=".
    for (size_t p; (p = rest.find("=?UTF-8?B?")) != std::string::npos;) {
        out += rest.substr(0, p);
        size_t end = rest.find("?=", p + 10);
        std::string word = rest.substr(p, end + 2 - p);
        // RFC 2047 limits an encoded word to 75 characters, its marks included.
        EXPECT_LE(word.size(), 75u);
        std::string text = Decode64(rest.substr(p + 10, end - p - 10));
        // Each word holds whole characters.
        if (!text.empty()) {
            // In UTF-8 a byte of the form 10xxxxxx continues a character. A word that starts with
            // one means that the word before it was cut inside a character.
            EXPECT_NE(static_cast<unsigned char>(text[0]) & 0xC0, 0x80) << word;
        }
        out += text;
        rest = rest.substr(end + 2);
        // A fold between two encoded words is not part of the text. Without dropping its three
        // characters, CRLF and a space, they would turn up in the decoded subject.
        if (rest.rfind("\r\n ", 0) == 0) rest = rest.substr(3);
    }
    return out + rest;
}

// A message taken apart. partHeaders and partBodies run in parallel, one entry for each part in
// message order, and each part's header lines are joined with a plain "\n" so that they can be
// counted.
struct Parsed {
    std::vector<std::string> headerLines;  // folded lines joined with CRLF
    std::map<std::string, std::string> headers;
    std::vector<std::string> partHeaders, partBodies;
};

// Reads header lines up to the first empty line, takes the boundary out of Content-Type, then
// walks the remaining lines as a small state machine: outside a part, in a part's headers, or in
// its body.
Parsed Parse(const std::string& message)
{
    Parsed p;
    auto lines = Lines(message);
    size_t i = 0;
    for (; i < lines.size() && !lines[i].empty(); ++i) {
        if (lines[i][0] == ' ' || lines[i][0] == '\t') {
            EXPECT_FALSE(p.headerLines.empty());
            p.headerLines.back() += "\r\n" + lines[i];
        } else {
            p.headerLines.push_back(lines[i]);
        }
    }
    for (auto& h : p.headerLines) {
        size_t colon = h.find(": ");
        EXPECT_NE(colon, std::string::npos) << h;
        // The folds stay in the value, so a test can see whether a long subject was folded. A name
        // that occurs twice keeps its last value.
        p.headers[h.substr(0, colon)] = h.substr(colon + 2);
    }
    const std::string& type = p.headers["Content-Type"];
    // The text boundary=" is 10 characters long. The value is taken to run to the end of the
    // header, so boundary must be the last parameter there, and pop_back removes its closing
    // quote.
    std::string boundary = type.substr(type.find("boundary=\"") + 10);
    boundary.pop_back();
    std::string current;
    bool inPart = false, inBody = false;
    // Steps over the empty line that ended the headers. Lines before the first delimiter or after
    // the closing one belong to no part and are skipped.
    for (++i; i < lines.size(); ++i) {
        if (lines[i] == "--" + boundary || lines[i] == "--" + boundary + "--") {
            // The line end before a delimiter belongs to the delimiter.
            if (inPart) p.partBodies.push_back(current.substr(0, current.size() >= 2 ? current.size() - 2 : 0));
            inPart = lines[i] == "--" + boundary;
            inBody = false;
            current.clear();
            if (inPart) p.partHeaders.emplace_back();
        } else if (inPart && !inBody) {
            // Only the first empty line ends a part's headers; later ones are content and go to
            // the body.
            if (lines[i].empty()) inBody = true;
            else p.partHeaders.back() += lines[i] + "\n";
        } else if (inBody) {
            // Puts back the CRLF that Lines took off. A part written as "hi" and CRLF before its
            // delimiter is gathered as "hi\r\n" and stored as "hi".
            current += lines[i] + "\r\n";
        }
    }
    return p;
}

mail::Message Export(std::string subject, std::string fileName, std::string data)
{
    mail::Message m;
    m.from = "Orvanta <me@example.org>";
    m.to = {"friend@example.org"};
    m.subject = std::move(subject);
    // The bare line feeds at the start let a test see that the writer turns them into CRLF.
    m.body = "\n\n\nExported by Orvanta";
    m.attachments.push_back({std::move(data), "audio/midi", std::move(fileName)});
    return m;
}

TEST(MimeMessageTest, ExportMessageHasItsHeadersTextAndAttachment)
{
    std::string bytes;
    // All 256 byte values, then the same again: 512 bytes make 684 base64 characters, which is
    // nine full lines of 76, so both the wrapping and binary content are covered.
    for (int i = 0; i < 256; ++i) bytes += char(i);
    bytes += bytes;
    // The time, boundary and message id are given, so the output is the same on each run. Time 0
    // is the 1970 date expected below.
    mail::WriteOptions o{0, "=_b", "<1@orvanta.localhost>"};
    Parsed p = Parse(mail::WriteMessage(Export("song.mid", "song.mid", bytes), o));
    EXPECT_EQ(p.headers["Date"], "Thu, 01 Jan 1970 00:00:00 +0000");
    EXPECT_EQ(p.headers["From"], "Orvanta <me@example.org>");
    EXPECT_EQ(p.headers["To"], "friend@example.org");
    EXPECT_EQ(p.headers["Subject"], "song.mid");
    EXPECT_EQ(p.headers["Message-ID"], "<1@orvanta.localhost>");
    EXPECT_EQ(p.headers["MIME-Version"], "1.0");
    EXPECT_EQ(p.headers.count("Cc"), 0u);
    ASSERT_EQ(p.partBodies.size(), 2u);
    EXPECT_NE(p.partHeaders[0].find("text/plain; charset=UTF-8"), std::string::npos);
    // The body went in without a line end and comes out with one, besides the CRLF that Parse gave
    // to the delimiter.
    EXPECT_EQ(p.partBodies[0], "\r\n\r\n\r\nExported by Orvanta\r\n");
    EXPECT_EQ(p.partHeaders[1], "Content-Type: audio/midi; name=\"song.mid\"\nContent-Transfer-Encoding: base64\n"
                                "Content-Disposition: attachment; filename=\"song.mid\"\n");
    std::string joined;
    for (auto& line : Lines(p.partBodies[1])) {
        EXPECT_LE(line.size(), 76u);
        joined += line;
    }
    EXPECT_EQ(Decode64(joined), bytes);
    EXPECT_EQ(mail::FormatDate(1797645480), "Sat, 19 Dec 2026 01:58:00 +0000");
}

TEST(MimeMessageTest, UserTextNeverStartsAHeaderLine)
{
    // A break as CRLF, LF or CR alone, one beside text that needs encoding, and an empty line that
    // would end the headers early.
    const char* attacks[] = {"Hi\r\nBcc: evil@example.org", "Hi\nBcc: evil@example.org", "Hi\rBcc: evil@example.org",
                             "Ünïcode\r\nBcc: evil@example.org", "\r\n\r\nbody injected"};
    for (const char* attack : attacks) {
        SCOPED_TRACE(attack);
        // The added quote would close the quoted file name early if it were copied as it is.
        mail::Message m = Export(attack, std::string(attack) + "\".mid", "x");
        m.to = {std::string("a@example.org\r\nBcc: evil@example.org")};
        Parsed p = Parse(mail::WriteMessage(m, {0, "=_b", ""}));
        EXPECT_EQ(p.headers.count("Bcc"), 0u);
        for (auto& h : p.headerLines) EXPECT_EQ(h.find("\r\nBcc"), std::string::npos) << h;
        EXPECT_EQ(p.partBodies.size(), 2u);
        // The attachment's headers stay three lines.
        ASSERT_EQ(p.partHeaders.size(), 2u);
        EXPECT_EQ(std::count(p.partHeaders[1].begin(), p.partHeaders[1].end(), '\n'), 3) << p.partHeaders[1];
        // Whether the subject went out plain or as encoded words, it must decode to the same text
        // that SanitizeHeaderText gives.
        std::string clean = mail::SanitizeHeaderText(attack);
        EXPECT_EQ(DecodeWords(p.headers["Subject"]), clean);
    }
}

TEST(MimeMessageTest, UnicodeSubjectsAndFileNamesAreEncoded)
{
    // 40 three-byte characters: more than one encoded word, none cut inside a character.
    std::string subject;
    for (int i = 0; i < 40; ++i) subject += "音";
    subject += " — Lied für Dich.mid";
    mail::Message m = Export(subject, "Lied für Dich.mid", "");
    m.to = {"Jörg Müller <jm@example.org>", "plain@example.org"};
    Parsed p = Parse(mail::WriteMessage(m, {0, "=_b", ""}));
    // Only the display name is encoded. The address in angle brackets and the plain recipient stay
    // readable.
    EXPECT_EQ(p.headers["To"], "=?UTF-8?B?SsO2cmcgTcO8bGxlcg==?= <jm@example.org>, plain@example.org");
    const std::string& encoded = p.headers["Subject"];
    EXPECT_NE(encoded.find("\r\n "), std::string::npos);
    EXPECT_EQ(DecodeWords(encoded), subject);
    for (unsigned char c : encoded) EXPECT_LT(c, 0x80);
    EXPECT_NE(p.partHeaders[1].find("filename*=UTF-8''Lied%20f%C3%BCr%20Dich.mid"), std::string::npos)
        << p.partHeaders[1];
    EXPECT_EQ(p.partBodies[1], "");  // an empty file is an empty part
}

TEST(MimeMessageTest, BodiesAndTypesThatCannotGoAsTheyStand)
{
    // base64 says whether the text part has to be encoded. Accents and a 1200 character line need
    // it; mixed line ends and a line equal to the delimiter do not, though the message must still
    // parse into two parts.
    struct Case {
        const char* what;
        std::string body;
        bool base64;
    } cases[] = {{"plain", "one\ntwo\r\nthree", false},
                 {"accents", "Grüße\n", true},
                 {"a line too long for 7bit", std::string(1200, 'a'), true},
                 {"holds the boundary", "--=_b\nContent-Type: text/html", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mail::Message m = Export("s", "f.bin", "x");
        m.body = c.body;
        // A type with a line break in it is replaced as a whole by application/octet-stream, not
        // cut at the break.
        m.attachments[0].mimeType = "audio/m4a\r\nX-Evil: 1";
        std::string text = mail::WriteMessage(m, {0, "=_b", ""});
        Parsed p = Parse(text);
        ASSERT_EQ(p.partBodies.size(), 2u) << text;
        EXPECT_EQ(p.partHeaders[0].find("base64") != std::string::npos, c.base64);
        if (c.base64) {
            std::string joined;
            for (auto& line : Lines(p.partBodies[0])) joined += line;
            // An encoded body keeps its own line ends: the "\n" after the accents comes back as
            // "\n", not as CRLF.
            EXPECT_EQ(Decode64(joined), c.body);
        }
        EXPECT_NE(p.partHeaders[1].find("Content-Type: application/octet-stream; name=\"f.bin\""), std::string::npos);
    }
}

} // namespace
