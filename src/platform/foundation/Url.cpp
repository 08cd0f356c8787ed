/*
 * Splits URL text into scheme, host, path, query and fragment, and builds file URLs from plain
 * paths. Parsing cuts the raw text at its delimiters first and percent-decodes the host and path
 * only afterwards, so an encoded delimiter cannot move a boundary. Building encodes a path and
 * runs the result through the same parser, so both ways fill the fields alike.
 */
#include "platform/foundation/Url.h"

#include "platform/foundation/FileManager.h"

#include <cctype>

namespace fnd {
namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsSchemeChar(char c, bool first)
{
    if (std::isalpha(static_cast<unsigned char>(c))) return true;
    return !first && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
}

// Characters a path keeps unencoded (RFC 3986 unreserved, sub-delims, ':', '@', '/').
bool KeepsInPath(unsigned char c)
{
    return std::isalnum(c) || std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

std::string PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        int hi, lo;
        // Both digits must lie inside the text, and && sets hi before lo, so neither is used
        // unset. "%41" gives 4 * 16 + 1 = 65, an 'A', while "%4" stays as written.
        if (text[i] == '%' && i + 2 < text.size() && (hi = HexDigit(text[i + 1])) >= 0 && (lo = HexDigit(text[i + 2])) >= 0) {
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];      // a lone '%' stays as written
        }
    }
    return out;
}

std::optional<Url> Url::parse(std::string_view text)
{
    size_t colon = text.find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    for (size_t i = 0; i < colon; ++i)
        if (!IsSchemeChar(text[i], i == 0)) return std::nullopt;
    Url url;
    url.mText = std::string(text);
    for (size_t i = 0; i < colon; ++i) url.mScheme += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    std::string_view rest = text.substr(colon + 1);
    // The fragment is cut off before the query because it may hold a '?' itself: in "a:b#c?d" the
    // fragment is "c?d" and the query stays empty.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        url.mFragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (size_t question = rest.find('?'); question != std::string_view::npos) {
        url.mQuery = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        size_t slash = rest.find('/');
        // Without a slash, substr takes the whole rest as the authority and the path ends up
        // empty.
        std::string_view authority = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
        // A port is not part of the host; an IPv6 literal keeps its colons.
        if (authority.starts_with('[')) {
            if (size_t close = authority.find(']'); close != std::string_view::npos) authority = authority.substr(0, close + 1);
        } else if (size_t portColon = authority.rfind(':'); portColon != std::string_view::npos) {
            authority = authority.substr(0, portColon);
        }
        url.mHost = PercentDecode(authority);
    }
    url.mPath = PercentDecode(rest);
    if (url.isFileUrl() && url.mHost == "localhost") url.mHost.clear();
    return url;
}

Url Url::fileUrl(const std::string& absolutePath)
{
    static const char* kHex = "0123456789ABCDEF";
    std::string text = "file://";
    for (unsigned char c : absolutePath) {
        if (KeepsInPath(c)) {
            text += static_cast<char>(c);
        } else {
            text += '%';
            text += kHex[c >> 4];
            text += kHex[c & 15];
        }
    }
    return *parse(text);
}

std::string Url::lastPathComponent() const
{
    return LastPathComponent(mPath);
}

std::string Url::pathExtension() const
{
    return PathExtension(mPath);
}

} // namespace fnd
