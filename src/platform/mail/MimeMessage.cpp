/*
 * Turns a message into the bytes of a multipart/mixed mail. WriteMessage appends to one string
 * from top to bottom: the headers, the text part, a part per attachment and the closing boundary.
 * Names and the subject pass SanitizeHeaderText before they are encoded or quoted; a header added
 * here needs the same order, since encoding leaves plain ASCII as it is, line breaks included.
 * Nothing is kept between calls.
 */
#include "platform/mail/MimeMessage.h"

#include "platform/foundation/Base64.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <random>
#include <span>

namespace mail {

namespace {

constexpr size_t kBase64LineLength = 76;
// "=?UTF-8?B?" + "?=" around the base64 text; an encoded word is at most 75 characters.
constexpr size_t kEncodedWordPayload = 75 - 12;

bool IsPlainAscii(const std::string& s)
{
    // Read as unsigned, since a signed char would never reach 0x80. Empty text counts as plain.
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

std::string Base64(std::string_view bytes)
{
    return fnd::Base64Encode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Base64 in lines of 76 characters, each ended by CRLF.
std::string Base64Lines(std::string_view bytes)
{
    std::string flat = Base64(bytes), out;
    // 60 bytes give 80 characters, so one line of 76 and one of 4; no bytes give no line at all.
    for (size_t i = 0; i < flat.size(); i += kBase64LineLength) out += flat.substr(i, kBase64LineLength) + "\r\n";
    return out;
}

// Where a UTF-8 text may be cut without splitting a character.
size_t CharacterStartAtOrBefore(const std::string& s, size_t i)
{
    while (i > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return i;
}

// A quoted-string parameter value: quotes and backslashes escaped.
std::string Quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        // The name a"b is written as "a\"b", so the quote inside does not end the value.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// RFC 2231 extended value: UTF-8, percent-encoded but for attribute characters.
std::string ExtendedValue(const std::string& s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out = "UTF-8''";
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            out += char(c);
        } else {
            // A two-byte character such as é (C3 A9) becomes %C3%A9; c is unsigned, so the shift
            // gives an index of 0 to 15.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool IsTokenChar(unsigned char c)
{
    return c > 32 && c < 127 && std::string_view("()<>@,;:\\\"/[]?=").find(char(c)) == std::string_view::npos;
}

// Takes the type whole or not at all. "text/plain; charset=x" fails on the semicolon and the
// space, and "a/b/c" on its second slash, as only the first one is exempt from the token check.
std::string CleanMimeType(const std::string& type)
{
    size_t slash = type.find('/');
    bool ok = slash != std::string::npos && slash > 0 && slash + 1 < type.size();
    for (size_t i = 0; ok && i < type.size(); ++i)
        if (i != slash && !IsTokenChar(static_cast<unsigned char>(type[i]))) ok = false;
    return ok ? type : "application/octet-stream";
}

// Text with CRLF line ends whatever it came with.
std::string WithCrlf(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += "\r\n";
            // Skips the LF of a CRLF pair, which would otherwise count as a second line break.
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (s[i] == '\n') {
            out += "\r\n";
        } else {
            out += s[i];
        }
    }
    return out;
}

// Expects text from WithCrlf, since a lone CR or LF is not seen as a line end. 998 is the longest
// line mail allows, its CRLF not counted.
bool HasLongLine(const std::string& crlfText)
{
    size_t start = 0;
    while (start <= crlfText.size()) {
        size_t end = crlfText.find("\r\n", start);
        if (end == std::string::npos) end = crlfText.size();
        if (end - start > 998) return true;
        // After a last line without CRLF this lands past the end of the text, which ends the loop.
        start = end + 2;
    }
    return false;
}

std::string Addresses(const std::vector<std::string>& list)
{
    std::string out;
    for (const auto& a : list) {
        std::string clean = SanitizeHeaderText(a);
        // A list with nothing to write gives an empty string, and WriteMessage then leaves that
        // header out.
        if (clean.empty()) continue;
        // Only a display name may be encoded; the address itself stays as it is.
        size_t angle = clean.rfind('<');
        std::string name = angle == std::string::npos ? "" : clean.substr(0, angle);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        // Without a bracket the whole entry is taken as the address; with a bracket but no name
        // before it, the text from the bracket on.
        std::string written = angle == std::string::npos || name.empty()
                                  ? clean.substr(angle == std::string::npos ? 0 : angle)
                                  : EncodeHeaderWords(name) + " " + clean.substr(angle);
        out += (out.empty() ? "" : ", ") + written;
    }
    return out;
}

std::string MadeUpBoundary()
{
    std::random_device rd;
    std::mt19937_64 gen(rd());
    static const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string b = "=_orvanta_";
    for (int i = 0; i < 24; ++i) b += digits[gen() % 36];
    return b;
}

} // namespace

std::string SanitizeHeaderText(const std::string& text)
{
    std::string out;
    // One byte becomes one byte, so CRLF turns into two spaces. Bytes from 0x80 up pass, which
    // keeps UTF-8 whole.
    for (unsigned char c : text) out += (c < 32 || c == 127) ? ' ' : char(c);
    return out;
}

std::string EncodeHeaderWords(const std::string& text)
{
    if (IsPlainAscii(text)) return text;
    // Three bytes of text make four characters of base64.
    const size_t chunk = kEncodedWordPayload / 4 * 3;
    std::string out;
    size_t i = 0;
    // A chunk is 63 / 4 * 3 = 45 bytes, so 60 characters of base64 and 72 for the whole word. Cuts
    // fall between characters because each word is decoded by itself.
    while (i < text.size()) {
        size_t end = i + chunk >= text.size() ? text.size() : CharacterStartAtOrBefore(text, i + chunk);
        // Without this a run of continuation bytes would move the cut back to i and the loop would
        // never end.
        if (end == i) end = std::min(text.size(), i + chunk);  // not UTF-8: cut anywhere
        // Readers drop the white space between two encoded words, so the fold does not show in the
        // text.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(std::string_view(text).substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

std::string FormatDate(int64_t secondsSince1970)
{
    // Mail dates are in English, while strftime would follow the locale.
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = std::time_t(secondsSince1970);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string WriteMessage(const Message& m, const WriteOptions& options)
{
    std::string body = WithCrlf(m.body);
    // 7bit needs both plain ASCII and lines within the limit; a body that fails either goes out as
    // base64.
    const bool bodyAs7bit = IsPlainAscii(body) && !HasLongLine(body);
    std::string boundary = options.boundary.empty() ? MadeUpBoundary() : options.boundary;
    // Base64 never holds "=_"; only a plain text body could hold a given boundary.
    while (bodyAs7bit && body.find(boundary) != std::string::npos) boundary = MadeUpBoundary();

    std::string out;
    auto header = [&out](const char* name, const std::string& value) {
        if (!value.empty()) out += std::string(name) + ": " + value + "\r\n";
    };
    header("Date", FormatDate(options.dateSeconds));
    header("From", Addresses({m.from}));
    header("To", Addresses(m.to));
    header("Cc", Addresses(m.cc));
    header("Bcc", Addresses(m.bcc));
    // Written without header(), so the Subject line is there even when the subject is empty.
    out += "Subject: " + EncodeHeaderWords(SanitizeHeaderText(m.subject)) + "\r\n";
    header("Message-ID", SanitizeHeaderText(options.messageId));
    header("MIME-Version", "1.0");
    header("Content-Type", "multipart/mixed; boundary=" + Quoted(boundary));
    // Text ahead of the first boundary is skipped by MIME readers and seen only in programs that
    // do not know MIME.
    out += "\r\nThis is a message in MIME format.\r\n";

    // The CRLF ahead of the dashes belongs to the delimiter, not to the content before it.
    out += "\r\n--" + boundary + "\r\n";
    out += std::string("Content-Type: ") + (m.bodyIsHTML ? "text/html" : "text/plain") + "; charset=UTF-8\r\n";
    if (bodyAs7bit) {
        out += "Content-Transfer-Encoding: 7bit\r\n\r\n" + body + "\r\n";
    } else {
        out += "Content-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(m.body);
    }
    for (const Attachment& a : m.attachments) {
        const std::string name = SanitizeHeaderText(a.fileName);
        out += "\r\n--" + boundary + "\r\n";
        out += "Content-Type: " + CleanMimeType(a.mimeType);
        // The name is given here as well as in Content-Disposition, for readers that look at only
        // one of them.
        if (!name.empty()) out += "; name=" + Quoted(EncodeHeaderWords(name));
        out += "\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment";
        if (!name.empty())
            out += IsPlainAscii(name) ? "; filename=" + Quoted(name) : "; filename*=" + ExtendedValue(name);
        out += "\r\n\r\n" + Base64Lines(a.data);
    }
    // The two dashes after the boundary mark the end of the last part.
    out += "\r\n--" + boundary + "--\r\n";
    return out;
}

} // namespace mail
